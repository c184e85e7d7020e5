#pragma once

#include "VoiceFilter.h"

#include <cmath>
#include <cstdint>

// One of the sixteen voices of the Instrument engine: the note it plays, its envelope and the
// state its product's synthesis keeps between frames.
namespace veksuite
{

enum EnvelopeStage
{
    Attack = 1,
    Decay = 2,
    Sustain = 3,
    Release = 4
};

// One decay step of an envelope towards the sustain level, and whether it has arrived there (the
// decay then ends, the envelope set to the level). Shared by the voices that step their own
// envelope and the lanes that step many at once, so both give the same floats.
inline float decayedTowards (float envelope, float sustain, double coefficient)
{
    return static_cast<float> (envelope + (sustain - envelope) * coefficient);
}

inline bool reachedSustain (float envelope, float sustain)
{
    return std::abs (envelope - sustain) < 1e-5f;
}

// A decaying value long gone becomes 0 rather than denormal.
inline double flushedDecay (double value)
{
    return value < 1e-200 ? 0.0 : value;
}

// exp (-rate x t) for a voice's time t, stepped by one multiplication per frame while the rate
// stays the same; a new rate restarts it from the exponential itself.
// Returns the value and steps it by the factor.
inline double stepDecay (double& value, double factor)
{
    const double current = value;
    value = flushedDecay (value * factor);
    return current;
}

struct ExpDecay
{
    double value = 0.0, factor = 0.0, rate = -1.0;

    double at (double time, double newRate, double sampleRate)
    {
        if (newRate != rate)
        {
            rate = newRate;
            value = std::exp (-newRate * time);
            factor = std::exp (-newRate / sampleRate);
        }
        return stepDecay (value, factor);
    }
};

// 2^x, recomputed only when x changes.
struct Exp2Cache
{
    double x = 0.0, value = 1.0;

    double operator() (double newX)
    {
        if (newX != x)
        {
            x = newX;
            value = std::exp2 (newX);
        }
        return value;
    }
};

struct Voice
{
    int note = -1; // -1 = free
    int stage = 0;
    int drumType = 0;
    bool held = false;
    std::uint64_t stamp = 0; // note counter at the start: the age used for stealing
    double pitch = 60.0; // in notes; glides in the monophonic products
    double time = 0.0; // seconds since the voice started
    float velocity = 0.0f;
    float envelope = 0.0f;

    VoiceFilter filter;
    double phase[6] = {};
    ExpDecay decays[6];
    Exp2Cache exp2Cache;
    // Values derived from the frequency (and the parameters), refreshed when either changes:
    // oscillator increments (Soloist), the lane values of Bronze and Satin Keys, or the mip
    // levels and their blend (Skyline).
    double derivedFrequency = -1.0;
    double increments[4] = {};
    double levelBlend = 0.0;
    int level = 1;

    // Derived values kept while their inputs stay the same.
    double frequencyPitch = -1000.0, frequency = 0.0; // pitch + bend and its frequency
    float pan = 0.0f, panLeft = 0.70710678f, panRight = 0.70710678f; // the pan and its gains

    bool sounding() const { return note >= 0; }
};

} // namespace veksuite
