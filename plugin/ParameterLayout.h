#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One host parameter per catalogue row, then the "bypass" switch. Nothing else defines parameters.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int productId);

// Only the exact units "Hz" and "ms" get the skewed range that gives low values more travel.
float skewForUnit (const char* unit);

inline constexpr const char* bypassParameterId = "bypass";
