#pragma once

#include "catalogue/ProductDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host parameter of one catalogue row: JUCE's float parameter over the row's range with the
// 0.001 grid and the unit's skew, whose value mapping and snapping are computed in double, so that
// catalogue defaults, values typed on the grid and restored values come back exactly. A value the
// host sends that is not a number is ignored (the last finite value stays), and text that is not
// a number leaves the value as it is.
class ProductParameter final : public juce::AudioParameterFloat
{
public:
    explicit ProductParameter (const veksuite::ParameterSpec& row);

    // The number at the start of a text such as "250", "250 Hz" or "-3 dB"; false when there is none.
    static bool parseNumber (const juce::String& text, double& number);

private:
    void valueChanged (float newValue) override;
    float getValueForText (const juce::String& text) const override;

    float lastFinite;
};
