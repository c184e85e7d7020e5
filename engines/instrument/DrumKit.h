#pragma once

// Thunderbox's sounding drums, packed in voice order, with their oscillators and envelopes kept
// side by side so that a frame's sines and exponential steps run in vector lanes over the
// sounding drums only. Drum d has four envelope slots from 4 d; its oscillators sit in the pool
// from its first oscillator on.
namespace veksuite
{

struct DrumKit
{
    static constexpr int voiceCount = 16, oscillatorsPerVoice = 6, decaysPerVoice = 4;
    static constexpr int poolSize = voiceCount * oscillatorsPerVoice, decayCount = voiceCount * decaysPerVoice;

    // The sounding drums: how many, each one's voice and its type.
    int drumCount = 0;
    int voices[voiceCount] {};
    int types[voiceCount] {};
    // Each drum's time since its start, low-passed noise and velocity, read from here beside the
    // oscillators while the drum sounds.
    double times[voiceCount] {};
    float noiseLow[voiceCount] {};
    float velocities[voiceCount] {};

    // Oscillator pool: phase in turns, this frame's increment, and the sine of the phase.
    alignas (64) double phases[poolSize] {};
    alignas (64) double increments[poolSize] {};
    alignas (64) double sines[poolSize] {};
    int oscillatorCount = 0;
    int firstOscillator[voiceCount] {};

    // Envelope slots: the value exp (-rate (t - start)) at the current frame, its per-frame
    // factor and its rate, four per drum.
    alignas (64) double decayValues[decayCount] {};
    alignas (64) double decayFactors[decayCount] {};
    double decayRates[decayCount] {};

    // Values the drums' constants were derived from (-1 = none yet).
    double kitPitch = -1.0, drumDecay = -1.0, sampleRate = -1.0;
    // Every drum: the tom's pitch before its bend; the time after which a drum frees itself.
    double tomPitches[voiceCount] {};
    double endTime = 0.1;
};

// Advances every packed oscillator by its increment and leaves the sine of its new phase; steps
// the sounding drums' envelope slots by their factors, flushing values too small to matter to 0.
// Runs on the widest vector unit (see VectorUnit.h).
void advanceDrumKit (DrumKit& kit);

} // namespace veksuite
