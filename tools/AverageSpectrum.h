#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The average power spectrum of a signal over both channels (Hann windows of 4096 frames, half
// overlapping), in dB relative to a full-scale sine, at points log-spaced frequencies from 20 Hz
// to 20 kHz; each point averages the bins of its band.
std::vector<float> averageSpectrumDb (const juce::AudioBuffer<float>& audio, double sampleRate, int points);

// The frequency of point i of such a spectrum.
double spectrumPointFrequency (int point, int points);
