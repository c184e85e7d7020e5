#include "DynamicsEngine.h"

// Opal: a console channel equaliser. A high-pass that is always in the chain (even at its lowest
// 20 Hz), a low shelf at 110 Hz, a parametric mid bell and a high shelf at 9 kHz.
namespace veksuite
{

DynamicsEngine::Frame DynamicsEngine::processOpal (float inLeft, float inRight, const float* p)
{
    if (designsOutdated())
    {
        designStage (0, HighPass, p[0], 0.707, 0.0);
        designStage (1, LowShelf, 110.0, 0.7, p[1]);
        designStage (2, Peak, p[2], p[4], p[3]);
        designStage (3, HighShelf, 9000.0, 0.7, p[5]);
    }
    float left = inLeft, right = inRight;
    filterStages (4, left, right);
    const float gain = outputLevel.of (p[6]);
    return { left * gain, right * gain, p[7] * 0.01f };
}

} // namespace veksuite
