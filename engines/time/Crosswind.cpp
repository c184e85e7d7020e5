#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>

// Crosswind: two free-running echoes whose damped repeats cross over to the other side by the
// Crossfeed amount (1 is a ping-pong, 0 two independent echoes).
namespace veksuite
{

inline StereoPair TimeEngine::crosswind (StereoPair x, const float* p)
{
    const float timeLeft = p[0], timeRight = p[1], feedback = p[2], cross = p[3], damping = p[4], width = p[5];
    advanceLfo (echoLfoRateHz);

    if (parametersChanged)
    {
        echoTap[0] = longLines[0].tapAt (std::max (1.0, msToSamples (timeLeft, sampleRate)));
        echoTap[1] = longLines[1].tapAt (std::max (1.0, msToSamples (timeRight, sampleRate)));
    }
    const float readLeft = longLines[0].read (echoTap[0]);
    const float readRight = longLines[1].read (echoTap[1]);

    const float k = dampingFor (damping);
    const float dampedLeft = damp (generalStates[0], (1.0f - cross) * readLeft + cross * readRight, k);
    const float dampedRight = damp (generalStates[1], (1.0f - cross) * readRight + cross * readLeft, k);
    longLines[0].write (dampedLeft * feedback + x.left);
    longLines[1].write (dampedRight * feedback + x.right);

    return unlessDiverged (widened ({ readLeft, readRight }, width), dampedLeft + dampedRight);
}

template void TimeEngine::frame<&TimeEngine::crosswind> (float&, float&, const float*);

} // namespace veksuite
