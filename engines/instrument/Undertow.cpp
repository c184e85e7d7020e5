#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Undertow: a sine whose pitch drops onto the note after the strike, with a short noise click,
// driven through tanh at twice the sample rate. Glide and the output smoother are in the loop.
namespace veksuite
{

InstrumentEngine::VoiceSample InstrumentEngine::renderUndertow (Voice& voice, double frequency)
{
    const double t = voice.time;
    const double ratio = std::exp2 ((p[5] + p[6] * voice.decays[0].at (t, 1.0 / p[7], sampleRate)) / 12.0);
    const double increment = std::min (0.44 * sampleRate, ratio * frequency) / (2.0 * sampleRate);
    const double click = voice.decays[1].at (t, 1.0 / 0.004, sampleRate), drive = p[9] + 1.0;

    double s = 0.0;
    for (int sub = 0; sub < 2; ++sub)
    {
        const double o = sineOf (voice.phase[0]);
        advancePhase (voice.phase[0], increment);
        const double n = whiteNoise (noiseState);
        s += 0.5 * saturate (drive * (n * p[10] * click + o));
    }
    return { static_cast<float> (s) };
}

} // namespace veksuite
