#pragma once

#include <cstddef>

// Thunderbox's oscillators and envelopes, kept side by side so that a frame's sines and
// exponential steps run in vector lanes. The oscillators of the sounding drum voices sit packed
// at the start of the pool in voice order; each voice has four envelope slots of its own.
namespace veksuite
{

struct DrumKit
{
    static constexpr int voiceCount = 16, oscillatorsPerVoice = 6, decaysPerVoice = 4;
    static constexpr int poolSize = voiceCount * oscillatorsPerVoice, decayCount = voiceCount * decaysPerVoice;

    // Oscillator pool: phase in turns, this frame's increment, and the sine of the phase.
    alignas (32) double phases[poolSize] {};
    alignas (32) double increments[poolSize] {};
    alignas (32) double sines[poolSize] {};
    int oscillatorCount = 0;
    int firstOscillator[voiceCount] {};

    // Envelope slots: the value exp (-rate (t - start)) at the current frame, its per-frame
    // factor and its rate, four per voice.
    alignas (32) double decayValues[decayCount] {};
    alignas (32) double decayFactors[decayCount] {};
    double decayRates[decayCount] {};

    // Values the voices' constants were derived from (-1 = none yet).
    double kitPitch = -1.0, drumDecay = -1.0, sampleRate = -1.0;
    // Every voice: the tom's pitch before its bend, and the time after which it frees itself.
    double tomPitches[voiceCount] {};
    double endTime = 0.1;
};

// Advances every packed oscillator by its increment and leaves the sine of its new phase; steps
// every envelope slot by its factor, flushing values too small to matter to 0.
void advanceDrumKit (DrumKit& kit);

// Every variant the processor can run, the portable one first (for tests).
using DrumKitKernel = void (*) (DrumKit&);
int drumKitKernelCount();
DrumKitKernel drumKitKernel (int index);

} // namespace veksuite
