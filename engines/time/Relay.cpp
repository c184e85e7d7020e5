#include "ProductSteps.h"
#include "TimeFrame.h"
#include "TimeMath.h"

#include <algorithm>
#include <cmath>

// Relay: a bucket-brigade echo of 1024 stages. Its clock (1024 stages over the delay time) sets
// how often the output is sampled and held and caps the filter's cutoff; clock noise leaks into
// the line and every write saturates.
namespace veksuite
{

namespace
{
constexpr double stages = 1024.0;
constexpr double slowestClockHz = 1000.0;
} // namespace

inline float TimeEngine::relayNoise()
{
    noiseState = noiseState * 1664525u + 1013904223u;
    return static_cast<float> (noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

inline StereoPair TimeEngine::relay (StereoPair x, const float* p)
{
    const float time = p[0], feedback = p[1], colour = p[2], tone = p[3], noise = p[4], width = p[5];
    advanceLfo (echoLfoRateHz);

    if (parametersChanged)
    {
        echoTap[0] = longLines[0].tapAt (std::max (1.0, msToSamples (time, sampleRate)));
        const double clock = std::min (sampleRate, std::max (slowestClockHz, stages * 1000.0 / time));
        relayHoldStep = clock / sampleRate;
        relayDamping = dampingFor (static_cast<float> (std::min (static_cast<double> (tone), (0.45 - 0.3 * colour) * clock)));
    }
    const float readLeft = longLines[0].read (echoTap[0]);
    const float readRight = longLines[1].read (echoTap[0]);

    holdPhase += relayHoldStep;
    if (holdPhase >= 1.0)
    {
        holdPhase -= 1.0;
        heldPair = { readLeft, readRight };
    }

    const float k = relayDamping;
    const float dampedLeft = damp (generalStates[0], colour * heldPair.left + (1.0f - colour) * readLeft, k);
    const float dampedRight = damp (generalStates[1], (1.0f - colour) * readRight + colour * heldPair.right, k);

    const float noiseLeft = relayNoise();
    const float noiseRight = relayNoise();
    const auto saturated = tanhPair ({ x.left + dampedLeft * feedback + noiseLeft * noise, dampedRight * feedback + x.right + noiseRight * noise });
    longLines[0].write (saturated.left);
    longLines[1].write (saturated.right);

    return widened ({ dampedLeft, dampedRight }, width);
}

template void TimeEngine::frame<&TimeEngine::relay> (float&, float&, const float*);

} // namespace veksuite
