#pragma once

#include "catalogue/ProductDescriptor.h"

#include <juce_graphics/juce_graphics.h>

// The product panel below the editor's header: the titled section boxes that hold the controls,
// and either the equalisers' level line or the illustration strip with its meters.
namespace vekhardware
{
void paintProductPanel (juce::Graphics& g, int productId, const veksuite::ProductDescriptor& descriptor, int designHeight,
                        float inputDb, float outputDb, float reduction, const float* waveform, int waveformLength);
}
