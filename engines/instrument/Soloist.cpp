#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Soloist: a saw-to-pulse oscillator mixed with a square one octave below, driven through tanh
// into the resonant low-pass swept by the amplitude envelope, on one voice that glides between
// the keys held. Its frame runs apart from the polyphonic voice loop: one voice, centred, and
// nothing recomputed that the frame before left unchanged.
namespace veksuite
{

float InstrumentEngine::renderSoloist()
{
    auto& voice = voices[0];
    if (! voice.sounding())
        return 0.0f;

    if (voice.pitch != voice.note) // a glide that has arrived would add 0
        voice.pitch += (voice.note - voice.pitch) * glideCoefficient;
    const double frequency = voiceFrequency (voice);
    if (! stepEnvelope (voice))
        return 0.0f;

    double* steps = voice.increments; // main and sub oscillator, kept while the frequency holds
    if (frequency != voice.derivedFrequency)
    {
        voice.derivedFrequency = frequency;
        steps[0] = std::clamp (frequency / sampleRate, 1e-7, 0.45);
        steps[1] = std::clamp (0.5 * frequency / sampleRate, 1e-7, 0.45);
    }
    const double mainStep = steps[0], subStep = steps[1];
    const double t = voice.phase[0];
    const double saw = sawWave (t, mainStep);
    const double main = saw + (pulseWave (t, mainStep, p[6]) - saw) * p[5];
    const double sub = pulseWave (voice.phase[1], subStep, 0.5);
    advancePhase (voice.phase[0], mainStep);
    advancePhase (voice.phase[1], subStep);

    const double mix = (sub * p[7] + main) / (p[7] + 1.0);
    const float driven = static_cast<float> (saturate (mix * (p[12] + 1.0)));
    const double cutoff = std::max (10.0, p[8] * voice.exp2Cache (static_cast<double> (voice.envelope) * p[10]));
    const float s = voice.filter.process (driven, cutoff, p[9], sampleRate);

    voice.time += 1.0 / sampleRate;
    return 0.70710678f * (s * (voice.envelope * voice.velocity)); // centred: both pan gains are sqrt 0.5
}

} // namespace veksuite
