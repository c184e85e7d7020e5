#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writes the first frames of a buffer to an audio file. Float files get the floats as they are.
// Integer files get each sample rounded to the nearest step of their bit depth and clipped to the
// format's range, so a sample read from an integer file and passed through unchanged is written
// back as the same integer (JUCE's own float-to-integer path truncates, and loses one step on
// positive samples above half scale in 16-bit files).
bool writeSamples (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int frames);
