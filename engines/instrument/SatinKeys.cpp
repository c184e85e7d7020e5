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
            voice.increments[i] = std::min (partial, limit) / sampleRate;
            voice.decays[i] = {};
        }
    }

    const double t = voice.time, tine = p[6];
    const double strike = tine * voice.velocity * 2.0 * sineOf (voice.phase[1]) * voice.decays[4].at (t, 6.0, sampleRate);
    double sum = 0.0;
    for (int i = 0; i < voice.audibleModes; ++i)
    {
        const double decay = voice.decays[i].at (t, (1.0 + 1.8 * i) / p[2], sampleRate);
        const double weight = i == 0 ? 1.0 : tine * p[5] / (i + 1);
        sum += sineOf (voice.phase[i], i == 0 ? strike : 0.0) * weight * decay;
    }
    for (int i = 0; i < 4; ++i)
        advancePhase (voice.phase[i], voice.increments[i]);

    const double drive = p[10];
    const float y = static_cast<float> (saturate ((drive + 1.0) * sum) / (0.5 * drive + 1.0));
    return { tremolo * y, (voice.note - 60) * 0.25f / 60.0f };
}

} // namespace veksuite
