#pragma once

#include <cmath>
#include <cstdint>

// Oscillator primitives shared by the instruments: phases in turns (0..1), band-limited saw and
// pulse by polynomial step correction, and the engine's white-noise generator.
namespace veksuite
{

constexpr double twoPi = 6.283185307179586476925;

// Correction of a unit step at the phase wrap, spread over one increment on either side.
inline double polyBlep (double t, double dt)
{
    if (t < dt)
    {
        const double x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

inline double sawWave (double t, double dt)
{
    return 2.0 * t - 1.0 - polyBlep (t, dt);
}

inline double pulseWave (double t, double dt, double width)
{
    double falling = t - width;
    falling -= std::floor (falling);
    return (t < width ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (falling, dt);
}

// Advances a phase by an increment below 1 and wraps it into [0, 1).
inline void advancePhase (double& phase, double increment)
{
    phase += increment;
    phase -= std::floor (phase);
}

// sin(2 pi turns + offset radians).
inline double sineOf (double turns, double offset = 0.0)
{
    return std::sin (twoPi * turns + offset);
}

// xorshift32; returns white noise in [-1, 1).
inline float whiteNoise (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

} // namespace veksuite
