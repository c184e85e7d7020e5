#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>
#include <cmath>

// Carousel: a cascade of 2 to 12 first-order all-passes per channel whose common break frequency
// the LFO sweeps (the right channel's sweep shifted by the Stereo phase), with feedback of the
// cascade output. The notches appear when Mix blends the wet with the dry.
namespace veksuite
{

namespace
{
constexpr double lowestBreakHz = 20.0;
} // namespace

inline StereoPair TimeEngine::carousel (StereoPair x, const float* p)
{
    const float rate = p[1], depth = p[2], feedback = p[3], centre = p[4], spread = p[5];
    advancePhase (lfoPhase, rate, sampleRate);
    const int stages = nearestCount (p[0]); // 2 to 12

    const float input[2] = { x.left, x.right };
    float wet[2];
    for (int c = 0; c < 2; ++c)
    {
        const double s = sinCycles (lfoPhase + c * spread / 360.0);
        const double f = std::max (lowestBreakHz, std::exp2 (3.0 * depth * s) * centre);
        const double half = std::min (0.4 * sampleRate, f) / (2.0 * sampleRate); // tan (pi f / fs) = tan (2 pi half)
        const double v = sinCycles (half) / cosCycles (half);
        const float a = static_cast<float> ((1.0 - v) / (1.0 + v));

        auto& z = phaserStates[(std::size_t) c];
        float in = input[c] + feedback * phaserOutputs[(std::size_t) c];
        for (int i = 0; i < stages; ++i)
        {
            const float out = z[(std::size_t) i] - a * in;
            z[(std::size_t) i] = flushTiny (in + a * out);
            in = out;
        }
        phaserOutputs[(std::size_t) c] = flushTiny (in);
        wet[c] = in;
    }
    return { wet[0], wet[1] };
}

template void TimeEngine::frame<&TimeEngine::carousel> (float&, float&, const float*);

} // namespace veksuite
