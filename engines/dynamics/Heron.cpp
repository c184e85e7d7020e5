#include "DynamicsEngine.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

// Heron: a gate that opens at the Threshold, stays open while the level is within Hysteresis
// below it and then for Hold; closed, it is a downward expander of ratio Expansion whose depth
// is limited to Range.
namespace veksuite
{

namespace
{
constexpr float detectorAttackMs = 0.1f, detectorReleaseMs = 5.0f;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processHeron (float inLeft, float inRight, const float* p)
{
    const float threshold = p[0], range = p[1];
    heronDetectorTimes.update (detectorAttackMs, detectorReleaseMs, sampleRate);
    envelope[0] = followEnvelope (envelope[0], std::max (std::fabs (inLeft), std::fabs (inRight)), heronDetectorTimes.attack, heronDetectorTimes.release);
    const float level = levelDbBase2 (envelope[0]);
    const int holdFrames = static_cast<int> (p[2] * sampleRate * 0.001);

    float target = 1.0f;
    if (level >= threshold)
    {
        gateOpen = true;
        holdCounter = holdFrames;
    }
    else if (gateOpen && level >= threshold - p[5])
        holdCounter = holdFrames;
    else if (gateOpen && holdCounter > 0)
        --holdCounter;
    else
    {
        gateOpen = false;
        const float attenuation = std::clamp ((threshold - level) * (p[6] - 1.0f), 0.0f, range);
        target = attenuation == 0.0f ? 1.0f : gainFromDbBase2 (-attenuation);
    }

    detectorTimes.update (p[4], p[3], sampleRate);
    float& gateGain = gain[0];
    gateGain += (target > gateGain ? detectorTimes.attack : detectorTimes.release) * (target - gateGain);

    return { inLeft * gateGain, inRight * gateGain, p[7] * 0.01f, gateGain == 1.0f ? 0.0f : -levelDbBase2 (gateGain) };
}

} // namespace veksuite
