#include "DynamicsEngine.h"
#include "GainComputer.h"

#include <algorithm>

// Starling: a transient shaper. A fast and a slow envelope of the frame peak disagree at onsets
// (fast above slow: the Attack amount applies) and in tails (slow above fast: the Sustain amount
// applies); Sensitivity sets the level floor below which the sustain term fades out.
namespace veksuite
{

namespace
{
constexpr float fastAttackMs = 0.3f, fastReleaseMs = 20.0f;
constexpr float slowAttackMs = 15.0f;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processStarling (float inLeft, float inRight, const float* p)
{
    const float peak = std::max (std::fabs (inLeft), std::fabs (inRight));
    starlingFastTimes.update (fastAttackMs, fastReleaseMs, sampleRate);
    detectorTimes.update (slowAttackMs, p[3], sampleRate);
    const float fast = envelope[0] = followEnvelope (envelope[0], peak, starlingFastTimes.attack, starlingFastTimes.release);
    const float slow = envelope[1] = followEnvelope (envelope[1], peak, detectorTimes.attack, detectorTimes.release);

    const float floor = starlingFloor.of (p[2] * 0.25f - 55.0f);
    const float attackWeight = std::clamp ((fast - slow) / (floor + slow), 0.0f, 1.0f);
    const float sustainWeight = std::clamp ((slow - fast) / (floor + slow), 0.0f, 1.0f) * std::clamp (slow / floor, 0.0f, 1.0f);
    const float shapeDb = attackWeight * p[0] + sustainWeight * p[1];

    const float shapeGain = shapeDb == 0.0f ? 1.0f : gainFromDbBase2 (shapeDb);
    const float outputGain = outputLevel.of (p[4]);
    return { inLeft * shapeGain * outputGain, inRight * shapeGain * outputGain, p[5] * 0.01f, -shapeDb };
}

} // namespace veksuite
