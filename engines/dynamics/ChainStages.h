#pragma once

#include "DynamicsEngine.h"

// The per-frame steps of the products whose filters follow only their parameters, inline so
// that each product's chain compiles into one straight run of lane arithmetic.
namespace veksuite
{

// True on the frames where the sanitised parameters changed (or after prepare()): only then do
// the products look at their designs.
inline bool DynamicsEngine::designsOutdated()
{
    if (designsCurrent && designedChanges == parameterChanges)
        return false;
    designedChanges = parameterChanges;
    designsCurrent = true;
    return true;
}

// Designs the stage's left section at the engine's rate; only when its design changed are the
// coefficients handed to both lanes of the stage (the right section's design is never needed).
inline void DynamicsEngine::designPairStage (int stage, int kind, double frequency, double q, double gainDb)
{
    auto& design = sections[(std::size_t) (2 * stage)];
    if (designSection (design, kind, frequency, q, gainDb, sampleRate))
        stagePairs[(std::size_t) stage].take (design, design);
}

// One stereo stage of sections, or one bell, filtering the previous one's output; the result is
// rounded to float, as the signal between stages is.
inline Lanes DynamicsEngine::passStage (int stage, Lanes signal)
{
    return roundedToFloat (stagePairs[(std::size_t) stage].filter (signal));
}

inline Lanes DynamicsEngine::passBell (int bell, Lanes signal)
{
    return roundedToFloat (bells[(std::size_t) bell].filter (signal));
}

} // namespace veksuite
