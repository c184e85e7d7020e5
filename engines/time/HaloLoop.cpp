#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>
#include <cmath>

// Halo Loop: a tape echo whose two heads wander with wow and flutter (deeper with Age) and whose
// repeats are damped and saturated on their way back to the tape (harder with Age).
namespace veksuite
{

inline StereoPair TimeEngine::haloLoop (StereoPair x, const float* p)
{
    const float time = p[0], feedback = p[1], age = p[2], tone = p[3], wow = p[4], width = p[5];
    advancePhase (lfoPhase, echoLfoRateHz, sampleRate);

    // The right head runs 0.11 cycle behind the left.
    const double depth = 2.0 * age * wow; // ms
    const double timeLeft = time + depth * sinCycles (lfoPhase);
    const double timeRight = time + depth * sinCycles (lfoPhase + 0.11);
    const float readLeft = longLines[0].read (std::max (1.0, msToSamples (timeLeft, sampleRate)));
    const float readRight = longLines[1].read (std::max (1.0, msToSamples (timeRight, sampleRate)));

    const float k = dampingFor (tone);
    const float drive = 3.0f * age + 1.0f;
    const float dampedLeft = damp (generalStates[0], readLeft, k);
    const float dampedRight = damp (generalStates[1], readRight, k);
    longLines[0].write (std::tanh ((dampedLeft * feedback + x.left) * drive) / drive);
    longLines[1].write (std::tanh ((dampedRight * feedback + x.right) * drive) / drive);

    return widened ({ readLeft, readRight }, width);
}

template void TimeEngine::frame<&TimeEngine::haloLoop> (float&, float&, const float*);

} // namespace veksuite
