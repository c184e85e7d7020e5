#include "ChainStages.h"

// Zephyr: one high shelf whose turnover frequency and slope are both free.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processZephyr (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
        designPairStage (0, HighShelf, p[0], p[2], p[1]);
    const Lanes out = passStage (0, Lanes (inLeft, inRight));
    const float gain = outputLevel.of (p[3]);
    return { static_cast<float> (out.first()) * gain, static_cast<float> (out.second()) * gain, p[4] * 0.01f };
}

} // namespace veksuite
