#pragma once

#include "ColourMath.h"

#include <cmath>

// Constants of a drive curve, derived from the parameters only when they move, and the curve that
// most drive products share: curve(u) = (tanh(gain u + bias) - offset) / scale, where offset is
// tanh(bias) so that silence stays silent.
namespace veksuite::colour
{

struct CurveShape
{
    float gain = 1.0f, bias = 0.0f, offset = 0.0f, scale = 1.0f, shape = 1.0f;
};

inline CurveShape biasedTanhShape (float gain, float bias, float scale)
{
    return { gain, bias, tanhOf (bias), scale, 1.0f };
}

struct BiasedTanh
{
    CurveShape s;
    float operator() (float u) const { return (tanhOf (s.gain * u + s.bias) - s.offset) / s.scale; }
};

} // namespace veksuite::colour
