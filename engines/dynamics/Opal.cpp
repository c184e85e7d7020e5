#include "ChainStages.h"

// Opal: a console channel equaliser. A high-pass that is always in the chain (even at its lowest
// 20 Hz), a low shelf at 110 Hz, a parametric mid bell and a high shelf at 9 kHz.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processOpal (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
    {
        designPairStage (0, HighPass, p[0], 0.707, 0.0);
        designPairStage (1, LowShelf, 110.0, 0.7, p[1]);
        bells[0].design (p[2], p[4], p[3], sampleRate);
        designPairStage (3, HighShelf, 9000.0, 0.7, p[5]);
    }
    const Lanes out = passStage (3, passBell (0, passStage (1, passStage (0, Lanes (inLeft, inRight)))));
    const float gain = outputLevel.of (p[6]);
    return { static_cast<float> (out.first()) * gain, static_cast<float> (out.second()) * gain, p[7] * 0.01f };
}

} // namespace veksuite
