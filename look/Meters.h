#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's level and reduction displays: the arithmetic (conversions, texts, bar widths)
// and the drawing, in design coordinates.
namespace meters
{

// 20 log10(peak) in float, floored at -90 (also for a peak that is not above 0); no upper bound.
float levelDb (float peak);

// One tick of the 30 Hz display ballistics: 20 % of the way to the published reduction.
float smoothReduction (float shown, float published);

// A level or reduction with one decimal, e.g. "-12.3".
juce::String number (float value);

// A reduction that is not finite or not above 0 shows as 0.
float shownReduction (float reduction);

// The equalisers' line under the spectrum view, and Tidewater's aggregate reduction beside it.
juce::String levelLine (float inputDb, float outputDb);
juce::String aggregateReductionText (float reduction);

struct Bar
{
    int width;
    juce::Colour colour;
};

// The IN/OUT bars span -60 dBFS (empty) to 0 dBFS (full, and red from 0 dBFS up); 210 wide.
Bar levelBar (float levelDb);
// "IN  -12.3 dBFS", or "IN  --" for a level that is not finite.
juce::String levelMeterText (const char* name, float levelDb);
// The reduction bar of the dynamics products spans 0..36 dB over 230 units.
int reductionBarWidth (float reduction);
// The oscilloscope's y for a sample (clamped to +-1; a non-finite sample sits on the centre line).
float waveformY (float sample);

void paintLevelLine (juce::Graphics& g, int productId, float inputDb, float outputDb, float reduction, juce::Colour textColour);
void paintReductionBox (juce::Graphics& g, float reduction);
void paintWaveformBox (juce::Graphics& g, const float* samples, int count);
void paintLevelMeters (juce::Graphics& g, float inputDb, float outputDb);

} // namespace meters
