#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few bars of synthesised mix material for the demonstration: kick, snare, hats, a bass line
// and sibilant noise bursts, stereo, at the given rate. Deterministic; nothing is downloaded.
juce::AudioBuffer<float> makeDemoProgramme (double sampleRate, double seconds);
