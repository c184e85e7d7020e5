#pragma once

#include <cmath>

namespace veksuite
{

// A level in dB as a linear gain, 10^(dB * 0.05) in float.
inline float decibelsToGain (float dB)
{
    return std::pow (10.0f, dB * 0.05f);
}

} // namespace veksuite
