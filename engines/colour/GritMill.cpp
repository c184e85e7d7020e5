/*
 * Reduces sample rate and bit depth: each frame a hold clock advances by Sample rate over the host
 * rate, and when it passes 1 the input pair is rounded and held; every frame the held pair runs
 * through the one-pole filter.
 */
#include "GritMill.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

void GritMill::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    phase = 0.0;
    held = {};
    filterState = {};
}

void GritMill::process (float& left, float& right, const float* p, colour::NoiseGenerator& noise)
{
    phase += std::min (sampleRate, (double) p[1]) / sampleRate;
    if (phase >= 1.0)
    {
        phase = (phase - 1.0) + noise.next() * p[2] * 0.05;
        // Bits 8 gives 128 steps, so an input of 0.3 is held as round(38.4) / 128 = 38/128.
        const float steps = std::ldexp (1.0f, (int) std::round (p[0]) - 1);
        held = { std::round (left * steps) / steps, std::round (right * steps) / steps };
    }

    filter.setCutoff (p[3], sampleRate);
    float* channel[2] = { &left, &right };
    for (std::size_t c = 0; c < 2; ++c)
    {
        float wet = colour::lowPass (filterState[c], held[c], filter.step);
        if (! std::isfinite (wet)) // only after inputs near the float limit: hold and filter afresh
            held[c] = filterState[c] = wet = 0.0f;
        *channel[c] = wet;
    }
}

} // namespace veksuite
