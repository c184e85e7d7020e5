#include "ChainStages.h"

// Garnet: passive-style boost and cut curves that interact. Each cut shelf sits higher than its
// boost (x 1.8 low, x 1.3 high) and is gentler, so boosting and cutting one region leaves a dip
// above the low boost and a lift below the high cut instead of cancelling.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processGarnet (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
    {
        designPairStage (0, LowShelf, p[2], 0.7, p[0]);
        designPairStage (1, LowShelf, p[2] * 1.8f, 0.55, -p[1]);
        bells[0].design (p[5], p[6], p[3], sampleRate);
        designPairStage (3, HighShelf, p[5] * 1.3f, 0.65, -p[4]);
    }
    const Lanes out = passStage (3, passBell (0, passStage (1, passStage (0, Lanes (inLeft, inRight)))));
    const float gain = outputLevel.of (p[7]);
    return { static_cast<float> (out.first()) * gain, static_cast<float> (out.second()) * gain };
}

} // namespace veksuite
