#pragma once

#include <algorithm>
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

inline double fallingPhase (double t, double width)
{
    return t < width ? t - width + 1.0 : t - width; // frac (t - width)
}

inline double pulseWave (double t, double dt, double width)
{
    const double falling = fallingPhase (t, width);
    return (t < width ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (falling, dt);
}

// How many of the next steps of a phase t by its increment dt stay clear of the corrections at
// the wrap and at a falling edge `edge` (a pulse's width), where polyBlep is 0 for every wave on
// the phase. Conservative by a step, so rounding in the advancing phase never reaches a
// correction; 0 while t itself is within an increment past an edge.
inline int stepsClearOfEdges (double t, double dt, double edge)
{
    const double ahead = t < edge ? edge - t : 1.0 - t;
    const double behind = t < edge ? t : t - edge;
    if (behind < dt)
        return 0;
    return std::max (0, static_cast<int> (ahead / dt) - 2);
}

// Advances a phase and wraps it into [0, 1); the floor is needed only for increments of a turn
// or more.
inline void advancePhase (double& phase, double increment)
{
    phase += increment;
    if (phase >= 1.0)
        phase -= std::floor (phase);
}

// The phase one increment (below one turn) later, wrapped into [0, 1) without a branch.
inline double advancedPhase (double phase, double increment)
{
    const double next = phase + increment;
    return next >= 1.0 ? next - 1.0 : next;
}

// sin (2 pi x) for x in turns, within 2e-13 of the library sine: x reduced to [-0.5, 0.5], then an
// odd polynomial to the 17th power, fitted to the sine over the whole half turn on either side
// (near-minimax, Chebyshev fit). Several times cheaper than std::sin, which matters for the
// voices that need up to a dozen sines per frame; with no fold to a quarter turn and no scaling
// by 2 pi, its chain of dependent steps is short, and loops over lanes run it in vector lanes.
inline double sineOfTurns (double x)
{
    constexpr double roundingConstant = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer
    x -= (x + roundingConstant) - roundingConstant; // now within [-0.5, 0.5]
    // Estrin's scheme: the terms in pairs, the pairs by powers of x^2.
    const double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8;
    const double low = (6.2831853071792715 + x2 * -41.341702240195629) + x4 * (81.605249254284687 + x2 * -76.705858856920699);
    const double high = (42.058675467163884 + x2 * -15.094428279965628) + x4 * (3.8184894773767527 + x2 * -0.71227551443184557);
    return x * ((low + x8 * high) + x16 * 0.091496764861656924);
}

// sin (2 pi turns + offset radians).
inline double sineOf (double turns, double offset = 0.0)
{
    return sineOfTurns (turns + offset * (1.0 / twoPi));
}

// Turns the unit vector (c, s) by the angle whose cosine and sine are given: an oscillator whose
// sine costs four multiplications per step.
inline void turn (double& c, double& s, double stepCos, double stepSin)
{
    const double oldC = c, oldS = s;
    c = oldC * stepCos - oldS * stepSin;
    s = oldS * stepCos + oldC * stepSin;
}

// Pulls a turning vector that has been within 1e-12 of unit length back onto the unit circle (one
// Newton step), so rounding never builds up in it.
inline void renormalise (double& c, double& s)
{
    const double correction = 1.5 - 0.5 * (c * c + s * s);
    c *= correction;
    s *= correction;
}

// tanh from e^(2x), the same value to within a few 1e-16 at half the cost of std::tanh; saturates
// cleanly to +-1 for large arguments.
inline double tanhFromExp2x (double exp2x)
{
    return 1.0 - 2.0 / (exp2x + 1.0);
}

// Through the library's exponential: inside a voice's chain of dependent steps its latency is
// the shortest.
inline double saturate (double x)
{
    return tanhFromExp2x (std::exp (2.0 * x));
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
