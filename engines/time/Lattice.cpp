#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>
#include <cmath>

// Lattice: four taps on one mono line, each with its own time, gain and equal-power pan; the
// damped mono sum of the taps feeds back into the line.
namespace veksuite
{

inline StereoPair TimeEngine::lattice (StereoPair x, const float* p)
{
    constexpr int taps = 4, rowsPerTap = 3;
    const float feedback = p[12], damping = p[13];
    advanceLfo (echoLfoRateHz);

    // Halving each side first is (left + right) / 2 for every pair that does not overflow.
    const float mono = 0.5f * x.left + 0.5f * x.right;

    if (parametersChanged)
    {
        latticeNormaliser = 1.0f;
        for (int tap = 0; tap < taps; ++tap)
        {
            const float* row = p + tap * rowsPerTap; // time, gain, pan
            latticeNormaliser += std::abs (row[1]);
            echoTap[(std::size_t) tap] = longLines[0].tapAt (std::max (1.0, msToSamples (row[0], sampleRate)));
            latticePan[(std::size_t) tap] = { std::sqrt ((1.0f - row[2]) / 2.0f), std::sqrt ((1.0f + row[2]) / 2.0f) };
        }
    }

    StereoPair wet { 0.0f, 0.0f };
    for (int tap = 0; tap < taps; ++tap)
    {
        const auto t = (std::size_t) tap;
        const float v = longLines[0].read (echoTap[t]) * p[tap * rowsPerTap + 1] / latticeNormaliser;
        wet.left += latticePan[t].left * v;
        wet.right += latticePan[t].right * v;
    }

    const float fed = damp (latticeState, (wet.left + wet.right) / 2.0f, dampingFor (damping));
    longLines[0].write (fed * feedback + mono);
    return unlessDiverged (wet, fed);
}

template void TimeEngine::frame<&TimeEngine::lattice> (float&, float&, const float*);

} // namespace veksuite
