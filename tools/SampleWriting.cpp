/*
 * Writes audio to float or integer files, doing its own rounding and clipping before it hands
 * integers to the writer.
 */
#include "SampleWriting.h"

#include <cmath>
#include <vector>

bool writeSamples (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& buffer, int frames)
{
    if (writer.isFloatingPoint())
        return writer.writeFromAudioSampleBuffer (buffer, 0, frames);

    // The writer takes integers left-justified in 32 bits, whatever its own depth.
    const int bits = juce::jlimit (8, 32, writer.getBitsPerSample());
    // For 16 bits, steps is 32768 and justify is 65536: 0.5 becomes 16384, written as 1073741824,
    // while 1.0 rounds to 32768 and clips to 32767.
    const double steps = std::ldexp (1.0, bits - 1);
    const auto justify = (juce::int64) 1 << (32 - bits);

    const int channels = buffer.getNumChannels();
    std::vector<std::vector<int>> samples ((size_t) channels, std::vector<int> ((size_t) frames));
    std::vector<const int*> pointers;
    for (int channel = 0; channel < channels; ++channel)
    {
        const float* source = buffer.getReadPointer (channel);
        auto& destination = samples[(size_t) channel];
        for (int i = 0; i < frames; ++i)
        {
            // Non-finite samples become silence instead of clipping to an extreme.
            const double scaled = std::isfinite (source[i]) ? std::round ((double) source[i] * steps) : 0.0;
            const double step = juce::jlimit (-steps, steps - 1.0, scaled);
            destination[(size_t) i] = (int) ((juce::int64) step * justify);
        }
        pointers.push_back (destination.data());
    }
    // The writer reads channel pointers until a null one, so the list ends with one.
    pointers.push_back (nullptr);
    return writer.write (pointers.data(), frames);
}
