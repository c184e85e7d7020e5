#pragma once

#include "catalogue/ProductDescriptor.h"

#include <juce_graphics/juce_graphics.h>

// The product panel below the editor's header: the titled section boxes that hold the controls,
// and either the equalisers' level line or the illustration strip with its meters.
namespace vekhardware
{
// What the meters show: levels in dBFS, the smoothed reduction in dB and the output waveform.
struct PanelReadings
{
    float inputDb, outputDb, reduction;
    const float* waveform;
    int waveformLength;
};

// The panel's fixed drawing: the section boxes and, for products without a spectrum view, the
// illustration strip. It changes only with the product, so the editor renders it once per size.
void paintProductPanel (juce::Graphics& g, int productId, const veksuite::ProductDescriptor& descriptor, int designHeight);

// The live part drawn over it on every repaint: the equalisers' level line, or the reduction or
// waveform box and the IN/OUT meters.
void paintPanelMeters (juce::Graphics& g, int productId, const veksuite::ProductDescriptor& descriptor, int designHeight,
                       const PanelReadings& readings);
}
