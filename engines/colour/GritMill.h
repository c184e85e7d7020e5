#pragma once

#include "NoiseGenerator.h"
#include "OnePole.h"

#include <array>

// Grit Mill (ProductId 30): sample-and-hold at a reduced, jittered rate, rounding to a reduced
// number of bits, and a one-pole filter on the held values.
namespace veksuite
{

class GritMill
{
public:
    void prepare (double sampleRate);
    // One frame in place; p holds Bits (3..16), Sample rate (Hz), Clock jitter (0..0.8) and Filter
    // (Hz). noise is the engine's generator, stepped once per hold.
    void process (float& left, float& right, const float* p, colour::NoiseGenerator& noise);

private:
    double sampleRate = 48000.0;
    double phase = 0.0;
    std::array<float, 2> held {};
    colour::OnePoleCoefficient filter;
    std::array<float, 2> filterState {};
};

} // namespace veksuite
