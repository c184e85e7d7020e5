#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Whirl: a rotary speaker. A crossover splits the driven mono signal into a horn (highs, left
// long line) and a drum (lows, right long line); two microphones on opposite sides hear each
// rotor through a delay and a gain that turn with it. The rotors speed up and slow down towards
// 6.3 or 0.75 Hz with the Acceleration time constant; the drum turns at 0.78 of the horn's speed.
namespace veksuite
{

namespace
{
constexpr double fastHz = 6.3, slowHz = 0.75, drumRatio = 0.78;
} // namespace

inline StereoPair TimeEngine::whirl (StereoPair x, const float* p)
{
    const float fast = p[0], acceleration = p[1], balance = p[2], mic = p[3], crossover = p[4], drive = p[5];

    if (acceleration != designedAcceleration)
    {
        designedAcceleration = acceleration;
        rotorCoefficient = 1.0 - std::exp (-1.0 / (acceleration * sampleRate));
    }
    rotorSpeed += ((fast >= 0.5f ? fastHz : slowHz) - rotorSpeed) * rotorCoefficient;
    advancePhase (lfoPhase, rotorSpeed, sampleRate);
    advancePhase (secondPhase, drumRatio * rotorSpeed, sampleRate);

    // Halving each side first is (left + right) / 2 for every pair that does not overflow.
    const float mono = std::tanh ((0.5f * x.left + 0.5f * x.right) * drive) / drive;
    const float low = damp (generalStates[0], mono, dampingFor (crossover));
    const float high = mono - low;

    // The opposite microphone sees each rotor half a turn later: sin (theta + pi) = -sin theta.
    const double hornSine = sinCycles (lfoPhase), drumSine = sinCycles (secondPhase);
    const float h1 = longLines[0].read (msToSamples (3.0 + 1.2 * mic * hornSine, sampleRate));
    const float d1 = longLines[1].read (msToSamples (4.0 + 0.4 * mic * drumSine, sampleRate));
    const float h2 = longLines[0].read (msToSamples (3.0 - 1.2 * mic * hornSine, sampleRate));
    const float d2 = longLines[1].read (msToSamples (4.0 - 0.4 * mic * drumSine, sampleRate));
    longLines[0].write (high);
    longLines[1].write (low);

    const float c = mic, horn = static_cast<float> (hornSine), drum = static_cast<float> (drumSine);
    const float hornGain = 2.0f * balance, drumGain = 2.0f * (1.0f - balance);
    return { (1.0f + 0.25f * c * drum) * d1 * drumGain + (1.0f + 0.5f * c * horn) * h1 * hornGain,
             (1.0f - 0.5f * c * horn) * h2 * hornGain + (1.0f - 0.25f * c * drum) * d2 * drumGain };
}

template void TimeEngine::frame<&TimeEngine::whirl> (float&, float&, const float*);

} // namespace veksuite
