#include "DynamicsEngine.h"

#include <cstring>

// The frame work shared by the products whose filters follow only their parameters: a check that
// tells them when to re-design, and the series chain of stereo stages they filter through.
namespace veksuite
{

bool DynamicsEngine::designsOutdated (const float* p)
{
    const auto rowBytes = sizeof (float) * (std::size_t) descriptor.count;
    if (designsCurrent && std::memcmp (p, designedValues.data(), rowBytes) == 0)
        return false;
    std::memcpy (designedValues.data(), p, rowBytes);
    designsCurrent = true;
    return true;
}

void DynamicsEngine::filterStages (int count, float& left, float& right)
{
    // Each stage filters the previous one's outputs, rounded to float between stages.
    for (int stage = 0; stage < count; ++stage)
    {
        double x0 = left, x1 = right;
        processStereo (sections[(std::size_t) (2 * stage)], sections[(std::size_t) (2 * stage + 1)], x0, x1);
        left = static_cast<float> (x0);
        right = static_cast<float> (x1);
    }
}

} // namespace veksuite
