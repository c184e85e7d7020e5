#include "ProductSteps.h"
#include "TimeEngine.h"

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

float TimeEngine::relayNoise()
{
    noiseState = noiseState * 1664525u + 1013904223u;
    return static_cast<float> (noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

StereoPair TimeEngine::relay (StereoPair x, const float* p)
{
    const float time = p[0], feedback = p[1], colour = p[2], tone = p[3], noise = p[4], width = p[5];
    advancePhase (lfoPhase, echoLfoRateHz, sampleRate);

    const double delay = std::max (1.0, msToSamples (time, sampleRate));
    const float readLeft = longLines[0].read (delay);
    const float readRight = longLines[1].read (delay);

    const double clock = std::min (sampleRate, std::max (slowestClockHz, stages * 1000.0 / time));
    holdPhase += clock / sampleRate;
    if (holdPhase >= 1.0)
    {
        holdPhase -= 1.0;
        heldPair = { readLeft, readRight };
    }

    const float k = dampingFor (static_cast<float> (std::min (static_cast<double> (tone), (0.45 - 0.3 * colour) * clock)));
    const float dampedLeft = damp (generalStates[0], colour * heldPair.left + (1.0f - colour) * readLeft, k);
    const float dampedRight = damp (generalStates[1], (1.0f - colour) * readRight + colour * heldPair.right, k);

    const float noiseLeft = relayNoise();
    const float noiseRight = relayNoise();
    longLines[0].write (std::tanh (x.left + dampedLeft * feedback + noiseLeft * noise));
    longLines[1].write (std::tanh (dampedRight * feedback + x.right + noiseRight * noise));

    return widened ({ dampedLeft, dampedRight }, width);
}

} // namespace veksuite
