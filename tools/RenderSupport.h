#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Pieces shared by the commands that run audio through a product (render, tour).

// Peak and RMS over every channel and frame added so far.
struct Level
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 samples = 0;

    void add (const juce::AudioBuffer<float>& buffer, int start, int frames);
    double rms() const { return samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0; }
};

// A level in dB, 20 log10 (max (level, 1e-12)).
double toDb (double level);

// Fills midi with the events of notes (timestamps in seconds) that fall in the frames
// [start, start + frames), at their sample offsets; next is the index of the first event not yet
// taken and moves past the events taken.
void collectMidi (const juce::MidiMessageSequence& notes, int& next, juce::int64 start, int frames, double sampleRate, juce::MidiBuffer& midi);
