#pragma once

#include "DynamicsMath.h"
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

// The per-frame conversions of the gain laws, in base 2: 20 log10(a) and 10^(dB / 20) computed
// through log2 and exp2 differ from the base-10 forms only in float rounding, and the family's own
// log2 and exp2 take about a third of the C library's instructions. The dB scale is applied inside
// them, in double, so the result is rounded to float once and no float multiplication lengthens
// the chain. 0 dB is still exactly 1.
constexpr float decibelsPerOctave = 6.0205999f; // 20 log10(2)
constexpr float octavesPerDecibel = 0.16609640f; // log2(10) / 20

// Level in dB of a linear amplitude, floored at 1e-12 (-240 dB). The floor keeps the argument a
// normal float, so the logarithm needs no subnormal check.
inline float levelDbBase2 (float amplitude)
{
    return static_cast<float> (detail::logOfNormal (amplitude > 1e-12f ? amplitude : 1e-12f, decibelsPerOctave));
}

// The same level in its base-10 form, 20 log10(a) with the logarithm rounded to float before the
// multiplication, as Kestrel's feedback loop keeps it step by step.
inline float levelDbBase10 (float amplitude)
{
    constexpr double decadesPerOctave = 0.30102999566398120; // log10(2)
    return 20.0f * static_cast<float> (detail::logOfNormal (amplitude > 1e-12f ? amplitude : 1e-12f, decadesPerOctave));
}

inline float gainFromDbBase2 (float dB)
{
    return static_cast<float> (detail::exp2OfFinite (dB, octavesPerDecibel));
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
