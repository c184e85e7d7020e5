#include "ChainStages.h"

// Basalt: a resonant low cut under a low shelf. A Resonance above 0.707 lifts a peak just above
// the cut frequency, the "foundation" under the boosted fundamental.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processBasalt (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
    {
        designPairStage (0, HighPass, p[0], p[3], 0.0);
        designPairStage (1, LowShelf, p[1], 0.8, p[2]);
    }
    const Lanes out = passStage (1, passStage (0, Lanes (inLeft, inRight)));
    const float gain = outputLevel.of (p[4]);
    return { static_cast<float> (out.first()) * gain, static_cast<float> (out.second()) * gain, p[5] * 0.01f };
}

} // namespace veksuite
