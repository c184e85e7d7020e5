#include "DynamicsEngine.h"
#include "FilterStage.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

// Harrier: a stereo-linked feed-forward compressor whose detector listens through a high-pass,
// with a soft knee of adjustable width (0 makes it a hard knee).
namespace veksuite
{

namespace
{
constexpr int sideChainStage = 12;
constexpr double sideChainQ = 0.707;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processHarrier (float inLeft, float inRight, const float* p)
{
    float sideLeft = inLeft, sideRight = inRight;
    filterStage (sideChainStage, HighPass, p[4], sideChainQ, sideLeft, sideRight);
    const float detected = std::max (std::fabs (sideLeft), std::fabs (sideRight));

    if (parametersMoved)
    {
        detectorTimes.update (p[2], p[3], sampleRate);
        outputLevel.of (p[6]);
    }
    envelope[0] = followEnvelope (envelope[0], detected, detectorTimes.attack, detectorTimes.release);

    const float overshoot = levelDbBase2 (envelope[0]) - p[0];
    const float slope = 1.0f - 1.0f / p[1];
    const float knee = p[5];
    const float cut = knee <= 0.0f ? slope * std::max (overshoot, 0.0f) : kneeReduction (overshoot, slope, knee);

    const float gainLinear = cut == 0.0f ? 1.0f : gainFromDbBase2 (-cut);
    const float makeup = outputLevel.gain;
    return { inLeft * gainLinear * makeup, inRight * gainLinear * makeup, p[7] * 0.01f, cut };
}

} // namespace veksuite
