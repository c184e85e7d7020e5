#pragma once

#include <cstdint>

// The Colour family's white noise: a 32-bit xorshift generator scaled to [-1, 1).
namespace veksuite::colour
{

struct NoiseGenerator
{
    std::uint32_t state = 73919;

    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state * (1.0 / 2147483648.0) - 1.0);
    }
};

} // namespace veksuite::colour
