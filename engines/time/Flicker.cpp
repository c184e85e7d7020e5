#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Flicker: a tremolo whose LFO is a sine rounded towards a square by its third and fifth
// harmonics (Shape); the right channel's LFO runs the Stereo phase ahead, or half a cycle in
// Pan mode, which makes the two gains mirror each other.
namespace veksuite
{

namespace
{
// (sin x + s sin 3x / 3 + s sin 5x / 5) / (1 + 0.5333333 s), with sin 3x and sin 5x written as
// polynomials in sin x.
double shaped (double sine, double s)
{
    const double sine2 = sine * sine;
    const double sin3 = sine * (3.0 - 4.0 * sine2);
    const double sin5 = sine * (5.0 - 20.0 * sine2 + 16.0 * sine2 * sine2);
    return (sine + s * sin3 / 3.0 + s * sin5 / 5.0) / (1.0 + 0.5333333 * s);
}
} // namespace

inline StereoPair TimeEngine::flicker (StereoPair x, const float* p)
{
    const float rate = p[0], shape = p[1], depth = p[2], phase = p[3], pan = p[4];
    advancePhase (lfoPhase, rate, sampleRate);

    const double offset = pan >= 0.5f ? 0.5 : phase / 360.0; // cycles
    const double sine = sinCycles (lfoPhase);
    const double sineRight = sinCycles (lfoPhase + offset);

    const auto gain = [&] (double lfoSine) { return static_cast<float> (1.0 - 0.5 * (shaped (lfoSine, shape) + 1.0) * depth); };
    return { gain (sine) * x.left, gain (sineRight) * x.right };
}

template void TimeEngine::frame<&TimeEngine::flicker> (float&, float&, const float*);

} // namespace veksuite
