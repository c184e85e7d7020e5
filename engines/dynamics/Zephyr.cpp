#include "Decibels.h"
#include "DynamicsEngine.h"

// Zephyr: one high shelf whose turnover frequency and slope are both free.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processZephyr (float inLeft, float inRight, const float* p)
{
    if (designsOutdated (p))
    {
        designStage (0, HighShelf, p[0], p[2], p[1]);
        outputGain = decibelsToGain (p[3]);
    }
    float left = inLeft, right = inRight;
    filterStages (1, left, right);
    return { left * outputGain, right * outputGain, p[4] * 0.01f };
}

} // namespace veksuite
