#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Flicker: a tremolo whose LFO is a sine rounded towards a square by its third and fifth
// harmonics (Shape); the right channel's LFO runs the Stereo phase ahead, or half a cycle in
// Pan mode, which makes the two gains mirror each other.
namespace veksuite
{

inline StereoPair TimeEngine::flicker (StereoPair x, const float* p)
{
    const float rate = p[0], shape = p[1], depth = p[2], phase = p[3], pan = p[4];
    if (parametersChanged)
    {
        const double offset = pan >= 0.5f ? 0.5 : phase / 360.0; // cycles
        offsetTurn = { std::cos (2.0 * timePi * offset), std::sin (2.0 * timePi * offset) };

        // The gain 1 - (F (x) + 1) depth / 2 with F (x) = (sin x + s sin 3x / 3 + s sin 5x / 5) /
        // (1 + 0.5333333 s) is an odd polynomial in sin x (sin 3x = 3 sin x - 4 sin^3 x,
        // sin 5x = 5 sin x - 20 sin^3 x + 16 sin^5 x) plus a constant; its coefficients:
        const double s = shape, scale = -0.5 * depth / (1.0 + 0.5333333 * s);
        tremoloGain = { 1.0 - 0.5 * depth, scale * (1.0 + 2.0 * s), scale * (-16.0 / 3.0 * s), scale * (16.0 / 5.0 * s) };
    }
    // The right channel's sine by angle addition; both channels' gains side by side.
    const auto lfo = turnLfo (rate);
    const double sine[2] = { lfo.sin, lfo.sin * offsetTurn.cos + lfo.cos * offsetTurn.sin };
    float gain[2];
    for (int c = 0; c < 2; ++c)
    {
        const double sine2 = sine[c] * sine[c];
        gain[c] = static_cast<float> (tremoloGain[0] + sine[c] * (tremoloGain[1] + sine2 * (tremoloGain[2] + sine2 * tremoloGain[3])));
    }
    return { gain[0] * x.left, gain[1] * x.right };
}

template void TimeEngine::frame<&TimeEngine::flicker> (float&, float&, const float*);

} // namespace veksuite
