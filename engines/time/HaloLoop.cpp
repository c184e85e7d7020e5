#include "ProductSteps.h"
#include "TimeFrame.h"
#include "TimeMath.h"

#include <algorithm>
#include <cmath>

// Halo Loop: a tape echo whose two heads wander with wow and flutter (deeper with Age) and whose
// repeats are damped and saturated on their way back to the tape (harder with Age).
namespace veksuite
{

namespace
{
// cos and sin of 2 pi x 0.11: the right head runs 0.11 cycle behind the left.
constexpr double rightHeadCos = 0.7705132427757893, rightHeadSin = 0.6374239897486896;
} // namespace

// The tape is written one frame late: each frame first reads, then saturates and writes the
// previous frame's driven sum (pendingTape), whose inputs are long ready, so the tanh runs beside
// this frame's moving reads instead of after them. While a frame reads, the newest sample of each
// line is the one still pending, so a tap `back` frames old sits back - 1 places behind the write
// index. The heads read at least 8 ms back (Time 10 ms less 2 ms of wow), never the pending sample.
inline void TimeEngine::writePendingTape()
{
    const auto saturated = tanhPair (pendingTape);
    longLines[0].write (saturated.left / pendingDrive);
    longLines[1].write (saturated.right / pendingDrive);
}

inline float TimeEngine::readBeforePendingTape (int line, double delay) const
{
    const auto tap = longLines[(std::size_t) line].tapAt (delay);
    return longLines[(std::size_t) line].read (Tap { tap.back - 1, tap.fraction });
}

inline StereoPair TimeEngine::haloLoop (StereoPair x, const float* p)
{
    const float time = p[0], feedback = p[1], age = p[2], tone = p[3], wow = p[4], width = p[5];
    // sin (2 pi (phase + 0.11)) by angle addition from the LFO angle's sine and cosine.
    const auto lfo = turnLfo (echoLfoRateHz);
    const double depth = 2.0 * age * wow; // ms
    const double timeLeft = time + depth * lfo.sin;
    const double timeRight = time + depth * (lfo.sin * rightHeadCos + lfo.cos * rightHeadSin);
    const float readLeft = readBeforePendingTape (0, std::max (1.0, msToSamples (timeLeft, sampleRate)));
    const float readRight = readBeforePendingTape (1, std::max (1.0, msToSamples (timeRight, sampleRate)));

    const float k = dampingFor (tone);
    const float drive = 3.0f * age + 1.0f;
    const float dampedLeft = damp (generalStates[0], readLeft, k);
    const float dampedRight = damp (generalStates[1], readRight, k);
    writePendingTape();
    pendingTape = { (dampedLeft * feedback + x.left) * drive, (dampedRight * feedback + x.right) * drive };
    pendingDrive = drive;

    return widened ({ readLeft, readRight }, width);
}

template void TimeEngine::frame<&TimeEngine::haloLoop> (float&, float&, const float*);

} // namespace veksuite
