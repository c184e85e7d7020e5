#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Satin Keys: four decaying tine modes. The second mode phase-modulates the fundamental at
// strike strength (velocity FM), the pickup saturates the sum, and a tremolo (computed once per
// frame) follows. Keys pan slightly from left (low) to right (high).
namespace veksuite
{

namespace
{
constexpr double modeRatios[4] = { 1.0, 2.0, 3.98, 7.03 };
} // namespace

// Each mode is a unit vector (cos, sin) turned by its per-frame step, which costs a few
// multiplications where a sine per mode would cost a polynomial; the fundamental's phase offset
// is applied by the angle-sum rule. The vectors are pulled back onto the unit circle now and then.
InstrumentEngine::VoiceSample InstrumentEngine::renderSatinKeys (Voice& voice, double frequency)
{
    if (frequency != voice.derivedFrequency)
    {
        // The modes' frequencies rise with i, so the audible ones come first. Only those step
        // their decays, so every decay restarts from its exponential after a change.
        voice.derivedFrequency = frequency;
        voice.audibleModes = 0;
        const double limit = 0.45 * sampleRate;
        for (int i = 0; i < 4; ++i)
        {
            const double partial = modeRatios[i] * frequency * (1.0 + p[7] * i * i);
            voice.audibleModes += partial < limit ? 1 : 0;
            const double step = twoPi * std::min (partial, limit) / sampleRate;
            voice.stepCos[i] = std::cos (step);
            voice.stepSin[i] = std::sin (step);
            voice.decays[i] = {};
        }
    }

    const double t = voice.time, tine = p[6];
    const double strike = tine * voice.velocity * 2.0 * voice.modeSin[1] * voice.decays[4].at (t, 6.0, sampleRate);
    // sin (fundamental + strike)
    const double fundamental = strike == 0.0 ? voice.modeSin[0] : voice.modeSin[0] * sineOf (0.25, strike) + voice.modeCos[0] * sineOf (0.0, strike);
    double sum = 0.0;
    for (int i = 0; i < voice.audibleModes; ++i)
    {
        const double decay = voice.decays[i].at (t, modeRates[(std::size_t) i], sampleRate);
        sum += (i == 0 ? fundamental : voice.modeSin[i]) * modeWeights[(std::size_t) i] * decay;
    }
    for (int i = 0; i < 4; ++i)
        turn (voice.modeCos[i], voice.modeSin[i], voice.stepCos[i], voice.stepSin[i]);
    if (frameCounter % 1024 == 0)
        for (int i = 0; i < 4; ++i)
            renormalise (voice.modeCos[i], voice.modeSin[i]);

    const double drive = p[10];
    const float y = static_cast<float> (saturate ((drive + 1.0) * sum) / (0.5 * drive + 1.0));
    return { tremolo * y, (voice.note - 60) * 0.25f / 60.0f };
}

} // namespace veksuite
