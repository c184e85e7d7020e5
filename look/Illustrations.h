#pragma once

#include <juce_graphics/juce_graphics.h>

// The small drawing of a product's signal path (or a decorative drawing) in the left part of the
// illustration strip, x 65..505, y 127..235, with its caption.
namespace vekhardware
{
void paintIllustration (juce::Graphics& g, int productId);
}
