#include "DynamicsEngine.h"
#include "SectionPair.h"

// The frame work shared by the products whose filters follow only their parameters: a check that
// tells them when to re-design, and the stages of their series chains.
namespace veksuite
{

bool DynamicsEngine::designsOutdated()
{
    if (designsCurrent && designedChanges == parameterChanges)
        return false;
    designedChanges = parameterChanges;
    designsCurrent = true;
    return true;
}

// One stereo stage of sections, or one bell, filtering the previous one's output; the result is
// rounded to float, as the signal between stages is.
Lanes DynamicsEngine::passStage (int stage, Lanes signal)
{
    return roundedToFloat (filterPair (sections[(std::size_t) (2 * stage)], sections[(std::size_t) (2 * stage + 1)], signal));
}

Lanes DynamicsEngine::passBell (int bell, Lanes signal)
{
    return roundedToFloat (bells[(std::size_t) bell].filter (signal));
}

} // namespace veksuite
