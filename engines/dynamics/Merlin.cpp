#include "DynamicsEngine.h"
#include "GainComputer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Merlin: three-band compression on a complementary split. Per channel a one-pole low-pass takes
// the low band, a second one-pole low-pass on the remainder the mid band, and what is left is the
// high band, so the bands add up to the input whatever the crossovers. Each band has its own
// stereo-linked detector and threshold; the ratio and the 6 dB knee are shared.
namespace veksuite
{

namespace
{
constexpr float attackMs[3] = { 20.0f, 3.0f, 3.0f };
constexpr float releaseMs[3] = { 200.0f, 80.0f, 80.0f };
constexpr float kneeWidthDb = 6.0f;

constexpr double twoPi = 6.28318530717958647692;

// Splitter states are flushed below 1e-25 like every other state of the engine, and one that
// overflowed float (only a huge input can do that) starts again from 0.
float flushedState (float state)
{
    const float magnitude = std::fabs (state);
    return magnitude >= 1e-25f && magnitude <= FLT_MAX ? state : 0.0f;
}
} // namespace

DynamicsEngine::Frame DynamicsEngine::processMerlin (float inLeft, float inRight, const float* p)
{
    if (p[0] != merlinLowCrossover || p[1] != merlinHighCrossover || sampleRate != merlinSplitRate)
    {
        merlinLowCrossover = p[0];
        merlinHighCrossover = p[1];
        merlinSplitRate = sampleRate;
        merlinLowSplit = static_cast<float> (1.0 - std::exp (-twoPi * p[0] / sampleRate));
        merlinHighSplit = static_cast<float> (1.0 - std::exp (-twoPi * p[1] / sampleRate));
        for (int band = 0; band < 3; ++band) // fixed times: they change only with the rate
            merlinTimes[(std::size_t) band].update (attackMs[band], releaseMs[band], sampleRate);
    }

    // bands[band][channel]; crossover holds the left channel's low and mid states, then the right's.
    const float input[2] = { inLeft, inRight };
    float bands[3][2];
    for (int channel = 0; channel < 2; ++channel)
    {
        float& low = crossover[(std::size_t) (2 * channel)];
        float& mid = crossover[(std::size_t) (2 * channel + 1)];
        low = flushedState (low + (input[channel] - low) * merlinLowSplit);
        const float remainder = input[channel] - low;
        mid = flushedState (mid + (remainder - mid) * merlinHighSplit);
        bands[0][channel] = low;
        bands[1][channel] = mid;
        bands[2][channel] = remainder - mid;
    }

    const float slope = 1.0f - 1.0f / p[5];
    float sum[2] = { 0.0f, 0.0f };
    float deepestCut = 0.0f;
    for (int band = 0; band < 3; ++band)
    {
        const float detected = std::max (std::fabs (bands[band][0]), std::fabs (bands[band][1]));
        envelope[(std::size_t) band] = followEnvelope (envelope[(std::size_t) band], detected, merlinTimes[band].attack, merlinTimes[band].release);

        const float cut = kneeReduction (levelDbBase2 (envelope[(std::size_t) band]) - p[2 + band], slope, kneeWidthDb);
        const float gainOfBand = cut == 0.0f ? 1.0f : gainFromDbBase2 (-cut);
        sum[0] += bands[band][0] * gainOfBand;
        sum[1] += bands[band][1] * gainOfBand;
        deepestCut = std::max (deepestCut, cut);
    }

    const float makeup = outputLevel.of (p[6]);
    return { sum[0] * makeup, sum[1] * makeup, p[7] * 0.01f, deepestCut };
}

} // namespace veksuite
