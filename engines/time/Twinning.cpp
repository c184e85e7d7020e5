#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>
#include <cmath>

// Twinning: a doubler. Each input feeds a two-tap grain pitch shifter on its own pre line, the
// left one shifted down and the right one up by Detune cents; Spread sets how far apart the two
// voices sit in the stereo field.
namespace veksuite
{

inline StereoPair TimeEngine::twinning (StereoPair x, const float* p)
{
    const float detune = p[0], delay = p[1], spread = p[2], window = p[3], balance = p[4];
    const double w = msToSamples (window, sampleRate), base = msToSamples (delay, sampleRate);

    if (detune != designedDetune)
    {
        designedDetune = detune;
        doublerRatios = { std::exp2 (-detune / 1200.0), std::exp2 (detune / 1200.0) };
    }

    // Each tap's delay grows (or shrinks) by 1 - ratio per frame, which shifts the pitch by the
    // ratio; the two taps half a window apart crossfade so that each is silent when it jumps.
    const float input[2] = { x.left, x.right };
    float voice[2];
    for (int v = 0; v < 2; ++v)
    {
        double& phase = doublerPhases[(std::size_t) v];
        phase += (1.0 - doublerRatios[(std::size_t) v]) / w;
        phase -= std::floor (phase);
        const double other = phase + 0.5 - std::floor (phase + 0.5);
        auto& line = preLines[(std::size_t) v];
        const float a = line.read (std::max (1.0, phase * w + base));
        const float b = line.read (std::max (1.0, other * w + base));
        line.write (input[v]);
        const float g = static_cast<float> (0.5 - 0.5 * cosCycles (phase));
        voice[v] = b * (1.0f - g) + a * g;
    }

    const float mid = (voice[0] + voice[1]) / 2.0f;
    const float side = (voice[0] - voice[1]) / 2.0f * spread;
    return balanced ({ mid + side, mid - side }, balance);
}

template void TimeEngine::frame<&TimeEngine::twinning> (float&, float&, const float*);

} // namespace veksuite
