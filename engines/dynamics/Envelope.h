#pragma once

#include <cfloat>
#include <cmath>

// The detector envelope rule shared by the Dynamics products (a one-pole follower with separate
// attack and release times) and the soft-knee gain computer.
namespace veksuite
{

// Per-sample coefficient of a one-pole follower with time constant timeMs:
// 1 - exp(-1 / (T fs 0.001)), computed through expm1 for precision and stored as a float.
inline float followerCoefficient (double timeMs, double sampleRate)
{
    return static_cast<float> (-std::expm1 (-1.0 / (timeMs * sampleRate * 0.001)));
}

// Moves the envelope towards the detector value with the attack coefficient when rising and the
// release coefficient otherwise. A detector value beyond the largest float (a filtered full-scale
// block can overflow) counts as the largest float, so the envelope stays finite and releases
// normally afterwards. The choice of coefficient is a branch, which the compiler keeps: while the
// attack knob moves its coefficient is recomputed every frame (an expm1), and a select would make
// every step wait for it, released or not.
inline float followEnvelopeUnflushed (float envelope, float detector, float attack, float release)
{
    detector = detector < FLT_MAX ? detector : FLT_MAX;
    if (detector > envelope)
        return envelope + attack * (detector - envelope);
    return envelope + release * (detector - envelope);
}

// The envelope flushed to exactly 0 below 1e-25.
inline float flushedEnvelope (float envelope)
{
    return std::fabs (envelope) < 1e-25f ? 0.0f : envelope;
}

inline float followEnvelope (float envelope, float detector, float attack, float release)
{
    return flushedEnvelope (followEnvelopeUnflushed (envelope, detector, attack, release));
}

// Soft-knee reduction in dB for an overshoot (level - threshold, dB), a slope (usually
// 1 - 1/ratio) and a knee width > 0: 0 below the knee, quadratic inside it, linear above. The
// quadratic divides by 2 width as a multiplication by its reciprocal, which does not wait for the
// signal (and is a constant where the width is).
inline float kneeReduction (float overshoot, float slope, float width)
{
    if (overshoot <= -width / 2.0f)
        return 0.0f;
    if (overshoot < width / 2.0f)
    {
        const float into = overshoot + width / 2.0f;
        return slope * into * into * (0.5f / width);
    }
    return slope * overshoot;
}

// The same knee's shape in double, without the slope (the reduction is slope x shape), for a
// caller whose slope arrives later than its overshoot.
inline double kneeShape (double overshoot, double width)
{
    if (overshoot <= -width / 2.0)
        return 0.0;
    if (overshoot < width / 2.0)
    {
        const double into = overshoot + width / 2.0;
        return into * into * (0.5 / width);
    }
    return overshoot;
}

// Level in dB of a linear amplitude, floored at 1e-12 (-240 dB), in float.
inline float levelDb (float amplitude)
{
    return 20.0f * std::log10 (amplitude > 1e-12f ? amplitude : 1e-12f);
}

} // namespace veksuite
