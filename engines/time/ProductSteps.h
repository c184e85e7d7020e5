#pragma once

#include "TimeEngine.h"
#include "TimePrimitives.h"

#include <cmath>

// Small steps the echo, modulation and stereo products share.
namespace veksuite
{

// The echoes' shared LFO (Halo Loop's wow and flutter), advanced by all four every frame.
constexpr double echoLfoRateHz = 0.37;

// A count from a continuous row: the nearest integer, halves away from zero.
inline int nearestCount (float value)
{
    return static_cast<int> (std::round (value));
}

// Balance q in -1..1: a positive q lowers the left channel, a negative one the right.
inline StereoPair balanced (StereoPair pair, float q)
{
    if (q > 0.0f)
        pair.left *= 1.0f - q;
    else if (q < 0.0f)
        pair.right *= 1.0f + q;
    return pair;
}

// A wet pair that makes process() start the product afresh (it clears the states when the wet
// pair is not finite) whenever `state`, a sum of the product's new states, is not finite.
inline StereoPair unlessDiverged (StereoPair wet, float state)
{
    return std::isfinite (state) ? wet : StereoPair { state, state };
}

inline PhaseRotor::Quadrature TimeEngine::turnLfo (float rateHz)
{
    advanceLfo (rateHz);
    return lfoRotor.follow (lfoPhase, lfoStep);
}

} // namespace veksuite
