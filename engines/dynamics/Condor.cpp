#include "DynamicsEngine.h"
#include "GainComputer.h"
#include "PeakTree.h"

#include <algorithm>
#include <cmath>

// Condor: a look-ahead sample-peak limiter. The signal is delayed by a fixed 10 ms (the reported
// latency); the peak of the delayed frame and the Lookahead window after it, read from a table of
// power-of-two span maxima (O(log N) per frame to add a frame, two reads per window, whatever its
// length), sets a gain that drops at once and recovers over Release. The output is clamped to
// the Ceiling.
namespace veksuite
{

void DynamicsEngine::processCondor (float inLeft, float inRight, const float* p, float& left, float& right)
{
    const float ceiling = condorCeiling.of (p[0]);
    if (lookaheadFrames.empty()) // never prepared: no delay line, only the clamp
    {
        left = std::clamp (inLeft, -ceiling, ceiling);
        right = std::clamp (inRight, -ceiling, ceiling);
        return;
    }

    const std::size_t frames = lookaheadFrames.size();
    const std::size_t written = condorWriteSlot;
    lookaheadFrames[written] = { inLeft, inRight };
    pushPeak (peakTree.data(), treeLeaves, peakLevels, framesWritten, std::max (std::fabs (inLeft), std::fabs (inRight)));

    const std::size_t read = written + 1 == frames ? 0 : written + 1;
    const auto delayed = lookaheadFrames[read];

    // The window: the delayed frame (written lookaheadSamples frames ago) and the la frames after it.
    if (p[1] != condorLookaheadMs || lookaheadSamples != condorWindowLimit)
    {
        condorLookaheadMs = p[1];
        condorWindowLimit = lookaheadSamples;
        const double windowFrames = std::round (static_cast<double> (p[1]) * sampleRate * 0.001);
        condorWindowFrames = (std::size_t) std::clamp (windowFrames, 1.0, static_cast<double> (lookaheadSamples));
        condorWindowLevel = peakLevelOfWindow (condorWindowFrames + 1);
    }
    const float windowPeak = peakOfWindow (peakTree.data(), treeLeaves, condorWindowLevel, framesWritten - (std::uint64_t) lookaheadSamples,
                                           condorWindowFrames + 1);

    if (parametersMoved)
        condorInput.of (p[3]);
    const float inputGain = condorInput.gain;
    const float target = std::min (ceiling / std::max (windowPeak * inputGain, 1e-20f), 1.0f);
    condorReleaseTimes.update (p[2], p[2], sampleRate);
    float& limiterGain = gain[0];
    const float previousGain = limiterGain;
    if (limiterGain > target)
        limiterGain = target;
    else
        limiterGain += condorReleaseTimes.release * (target - limiterGain);

    const float mix = p[4] * 0.01f;
    left = std::clamp (delayed[0] + (delayed[0] * inputGain * limiterGain - delayed[0]) * mix, -ceiling, ceiling);
    right = std::clamp (delayed[1] + (delayed[1] * inputGain * limiterGain - delayed[1]) * mix, -ceiling, ceiling);

    if (limiterGain < 1e-12f)
        reduction = 240.0f;
    else if (limiterGain != previousGain) // a held gain keeps its reading
        reduction = limiterGain < 1.0f ? -levelDbBase2 (limiterGain) : 0.0f;

    condorWriteSlot = read;
    ++framesWritten;
}

} // namespace veksuite
