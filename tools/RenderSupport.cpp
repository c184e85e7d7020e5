/*
 * Adds up level statistics over successive buffers, converts levels to dB and slices a timed MIDI
 * sequence into per-block buffers.
 */
#include "RenderSupport.h"

void Level::add (const juce::AudioBuffer<float>& buffer, int start, int frames)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = start; i < start + frames; ++i)
        {
            const float sample = buffer.getSample (channel, i);
            peak = std::max (peak, std::abs (sample));
            sumOfSquares += (double) sample * sample;
        }
    // Counts channels times frames, so rms averages over all channels together.
    samples += (juce::int64) buffer.getNumChannels() * frames;
}

// The floor keeps silence finite: a zero level gives -240 dB.
double toDb (double level) { return 20.0 * std::log10 (std::max (level, 1.0e-12)); }

void collectMidi (const juce::MidiMessageSequence& notes, int& next, juce::int64 start, int frames, double sampleRate, juce::MidiBuffer& midi)
{
    midi.clear();
    for (; next < notes.getNumEvents(); ++next)
    {
        const auto& message = notes.getEventPointer (next)->message;
        // At 48 kHz an event at 0.0105 s is frame 504, so offset 504 in the block starting at 0;
        // frames before start clamp to offset 0.
        const auto frame = (juce::int64) std::llround (message.getTimeStamp() * sampleRate);
        if (frame >= start + frames)
            break;
        midi.addEvent (message, (int) std::max<juce::int64> (0, frame - start));
    }
}
