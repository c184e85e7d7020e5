#include "DynamicsEngine.h"
#include "SectionPair.h"

// The frame work shared by the products whose filters follow only their parameters: a check that
// tells them when to re-design, and the series chain of stereo stages they filter through.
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

void DynamicsEngine::filterStages (int count, float& left, float& right)
{
    // Each stage filters the previous one's outputs, rounded to float between stages.
    Lanes signal (left, right);
    for (int stage = 0; stage < count; ++stage)
        signal = roundedToFloat (filterPair (sections[(std::size_t) (2 * stage)], sections[(std::size_t) (2 * stage + 1)], signal));
    left = static_cast<float> (signal.first());
    right = static_cast<float> (signal.second());
}

} // namespace veksuite
