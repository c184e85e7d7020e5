#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Contrail: a through-zero flanger. The dry signal is delayed by the latency (12 ms), so the
// swept wet read can run from 10 ms before the dry to 10 ms after it and cross it; with
// through-zero off the sweep sits 11 ms later.
namespace veksuite
{

namespace
{
// cos and sin of 2 pi x 0.03, to turn the left sweep's angle into the right's.
constexpr double rightPhaseCos = 0.9822872507286887, rightPhaseSin = 0.1873813145857246;
constexpr double throughZeroOffMs = 11.0;
} // namespace

inline StereoPair TimeEngine::contrail (StereoPair x, StereoPair& dry, const float* p)
{
    const float offset = p[0], depth = p[1], feedback = p[2], throughZero = p[3], rate = p[4], polarity = p[5];
    // The right sweep's sine by angle addition from the LFO angle's sine and cosine.
    const auto lfo = turnLfo (rate);
    const double sweep[2] = { lfo.sin, lfo.sin * rightPhaseCos + lfo.cos * rightPhaseSin };

    const double aligned = latency;
    dry = { longLines[0].sample (latency), longLines[1].sample (latency) };

    const float input[2] = { x.left, x.right };
    float wet[2];
    for (int c = 0; c < 2; ++c)
    {
        double ms = offset + depth * sweep[c];
        if (throughZero < 0.5f)
            ms += throughZeroOffMs;
        wet[c] = tankLines[(std::size_t) c].read (msToSamples (ms, sampleRate) + aligned);
        longLines[(std::size_t) c].write (input[c]);
        tankLines[(std::size_t) c].write (flushTiny (wet[c] * feedback + input[c]));
    }
    return { wet[0] * polarity, wet[1] * polarity };
}

template void TimeEngine::frame<&TimeEngine::contrail> (float&, float&, const float*);

} // namespace veksuite
