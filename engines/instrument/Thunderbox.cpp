#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Thunderbox: one synthesised drum per voice, chosen by the note at note-on. Each drum carries
// its own envelopes (scaled by the Decay and Tail rows) and ends by itself; note-offs are ignored.
namespace veksuite
{

namespace
{
enum DrumType
{
    Kick,
    Snare,
    ClosedHat,
    OpenHat,
    Clap,
    Tom,
    Cymbal,
    Bell
};

constexpr double metalRatios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
} // namespace

InstrumentEngine::VoiceSample InstrumentEngine::renderThunderbox (Voice& voice)
{
    const double t = voice.time, k = kitPitch, d = drumDecay, limit = 0.45 * sampleRate;
    const double n = whiteNoise (noiseState);
    voice.noiseLow = static_cast<float> (voice.noiseLow + (n - voice.noiseLow) * noiseCoefficient);
    const double z = voice.noiseLow, high = n - z;

    // Sine of oscillator i at the given frequency, read before its phase advances.
    auto osc = [&] (int i, double frequency) {
        const double value = sineOf (voice.phase[i]);
        advancePhase (voice.phase[i], std::min (limit, frequency) / sampleRate);
        return value;
    };
    // exp (-(t - start) / timeConstant), each exponential in its own slot of the voice.
    auto decay = [&] (int slot, double timeConstant, double start = 0.0) { return voice.decays[slot].at (t - start, 1.0 / timeConstant, sampleRate); };
    const double body = 0.8 * p[3] + 0.2;

    double s = 0.0;
    switch (voice.drumType)
    {
        case Kick:
            s = (body * osc (0, k * (125.0 * decay (0, 0.025) + 48.0)) * decay (1, 0.65 * d) + n * p[6] * 0.18 * decay (2, 0.008)) * p[7];
            break;
        case Snare:
        {
            const double low = osc (0, 180.0 * k), high330 = osc (1, 330.0 * k);
            s = ((0.2 * high330 + low * p[3]) * decay (0, 0.17 * d) + (0.3 + p[6]) * z * decay (1, 0.32 * d)) * p[8];
            break;
        }
        case Clap:
        {
            // Three bursts 11 and 23 ms apart over a longer noise tail.
            double bursts = decay (0, 0.005);
            if (t >= 0.011)
                bursts += decay (1, 0.005, 0.011);
            if (t >= 0.023)
                bursts += decay (2, 0.005, 0.023);
            s = (0.4 * decay (3, 0.25 * d) + bursts) * high * p[10];
            break;
        }
        case Tom:
        {
            const double base = 440.0 * voice.exp2Cache ((voice.note + 3 - 69) / 12.0) * k * (1.0 + 0.4 * decay (0, 0.02));
            const double a = osc (0, base), b = osc (1, 1.59 * base);
            s = decay (1, 0.55 * d) * (0.2 * b + body * a) * p[11];
            break;
        }
        case Bell:
        {
            const double low = osc (0, 540.0 * k), mid = osc (1, 800.0 * k), high1130 = osc (2, 1130.0 * k);
            s = (0.2 * high1130 + mid * low) * decay (0, 0.25 * d) * p[12];
            break;
        }
        default: // hats and cymbal: six inharmonic oscillators ring-multiplied, plus noise
        {
            const bool cymbal = voice.drumType == Cymbal;
            const double base = (cymbal ? 1290.0 : 3700.0) * k;
            double product = 1.0;
            for (int i = 0; i < 5; ++i)
                product *= osc (i, base * metalRatios[i]);
            const double sixth = osc (5, base * metalRatios[5]);
            const double length = voice.drumType == ClosedHat ? 0.09 : voice.drumType == OpenHat ? 0.65 : 1.5;
            s = decay (0, length * d) * (product * sixth * 2.0 + high * 0.6) * (cymbal ? p[12] : p[9]);
            break;
        }
    }

    if (t < p[1])
        s *= t / p[1];
    if (t > std::max (15.0 * d, 0.1))
        clearVoice (voice);
    return { static_cast<float> (s) };
}

} // namespace veksuite
