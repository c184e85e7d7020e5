#pragma once

#include "Envelope.h"

#include <algorithm>
#include <cmath>

// Pieces shared by the compressors, gate, de-esser and limiter: the dB-to-gain conversion, and
// follower coefficients and fixed gains cached per value, so that expm1 and pow run only on the
// frames where a parameter or the sample rate changes.
namespace veksuite
{

// 10^(dB * 0.05) in float.
inline float gainFromDb (float dB)
{
    return std::pow (10.0f, dB * 0.05f);
}

// The per-frame conversions of the gain laws, in base 2: the C library's log2f and exp2f take
// about half the instructions of log10f and powf, and 20 log10(a) and 10^(dB / 20) computed
// through them differ from the base-10 forms only in float rounding. 0 dB is still exactly 1.
constexpr float decibelsPerOctave = 6.0205999f; // 20 log10(2)
constexpr float octavesPerDecibel = 0.16609640f; // log2(10) / 20

// Level in dB of a linear amplitude, floored at 1e-12 (-240 dB).
inline float levelDbBase2 (float amplitude)
{
    return decibelsPerOctave * std::log2 (amplitude > 1e-12f ? amplitude : 1e-12f);
}

inline float gainFromDbBase2 (float dB)
{
    return std::exp2 (dB * octavesPerDecibel);
}

// tanh through expm1, which the C library computes in half the time of tanh: t / (t + 2) with
// t = e^2x - 1 has no cancellation on either side of 0, so it stays within a few units in the
// last place of double. Beyond |x| = 20 tanh is 1 in double (and e^2x would overflow at 355).
inline double tanhThroughExpm1 (double x)
{
    if (std::fabs (x) >= 20.0)
        return std::copysign (1.0, x);
    const double t = std::expm1 (2.0 * x);
    return t / (t + 2.0);
}

// Coefficient of a follower time taken from a parameter (floored at 0.001 ms).
inline float parameterCoefficient (float timeMs, double sampleRate)
{
    return followerCoefficient (std::max (static_cast<double> (timeMs), 0.001), sampleRate);
}

// The attack and release coefficients of one follower, recomputed when a time or the rate moves.
struct FollowerTimes
{
    float attack = 0.0f, release = 0.0f;

    // Called every frame: when nothing moved it costs three comparisons and stores nothing.
    void update (float attackMs, float releaseMs, double sampleRate)
    {
        if (attackMs == cachedAttackMs && releaseMs == cachedReleaseMs && sampleRate == cachedRate)
            return;
        if (attackMs != cachedAttackMs || sampleRate != cachedRate)
            attack = parameterCoefficient (attackMs, sampleRate);
        if (releaseMs != cachedReleaseMs || sampleRate != cachedRate)
            release = parameterCoefficient (releaseMs, sampleRate);
        cachedAttackMs = attackMs;
        cachedReleaseMs = releaseMs;
        cachedRate = sampleRate;
    }

private:
    float cachedAttackMs = -1.0f, cachedReleaseMs = -1.0f;
    double cachedRate = -1.0;
};

// A linear gain 10^(dB * 0.05) recomputed only when its dB value changes.
struct DecibelGain
{
    float gain = 1.0f;

    float of (float dB)
    {
        if (dB != cachedDb)
        {
            cachedDb = dB;
            gain = gainFromDb (dB);
        }
        return gain;
    }

private:
    float cachedDb = 0.0f;
};

} // namespace veksuite
