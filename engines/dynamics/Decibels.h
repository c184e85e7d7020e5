#pragma once

#include <cmath>

namespace veksuite
{

// A level in dB as a linear gain, 10^(dB * 0.05) in float.
inline float decibelsToGain (float dB)
{
    return std::pow (10.0f, dB * 0.05f);
}

// The linear gain of a dB parameter, recomputed only on the frames where the parameter moved.
class LevelGain
{
public:
    float of (float dB)
    {
        if (dB != cachedDb)
        {
            cachedDb = dB;
            gain = decibelsToGain (dB);
        }
        return gain;
    }

private:
    float cachedDb = 0.0f, gain = 1.0f;
};

} // namespace veksuite
