#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The --ir option of render and state: Boxwood's cabinet impulse response from a WAV, AIFF or
// FLAC file, handed to the plug-in through its host state (the only way a host reaches it).
// On failure returns false with a one-line reason.
bool loadCabinetThroughState (juce::AudioProcessor& plugin, const juce::String& path, double sampleRate, juce::String& error);
