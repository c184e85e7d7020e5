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

void InstrumentEngine::deriveSoloistKnobs()
{
    const SoloistKnobs knobs { p[5], p[6], p[7], 2.0 * (p[12] + 1.0) / (p[7] + 1.0), p[8], p[10], 1.0 / sampleRate, p[9] };
    // The drive stage computed ahead holds while its own knobs do (a moving cutoff leaves it).
    if (knobs.shape != soloistKnobs.shape || knobs.width != soloistKnobs.width || knobs.sub != soloistKnobs.sub || knobs.driveScale != soloistKnobs.driveScale)
        soloistAheadValid = false;
    soloistKnobs = knobs;
    monoVoiceStale = true;
}

// The oscillators at the voice's phases, mixed and driven through tanh. Each call is for the
// phases one step after the last call's, or follows a reset of soloistClearSteps.
inline float InstrumentEngine::soloistDrive (const Voice& voice)
{
    const auto& knobs = soloistKnobs;
    const double mainStep = voice.increments[0], subStep = voice.increments[1];
    const double t = voice.phase[0], subT = voice.phase[1];
    // The step corrections of the saw and pulse (at the wrap and the falling edge) and of the
    // square, computed only near an edge: between edges, all are 0.
    double wrap = 0.0, fall = 0.0, subWrap = 0.0, subFall = 0.0;
    if (soloistClearSteps > 0)
        --soloistClearSteps;
    else
    {
        wrap = polyBlep (t, mainStep);
        fall = polyBlep (fallingPhase (t, knobs.width), mainStep);
        subWrap = polyBlep (subT, subStep);
        subFall = polyBlep (fallingPhase (subT, 0.5), subStep);
        soloistClearSteps = static_cast<std::uint16_t> (std::min ({ stepsClearOfEdges (t, mainStep, knobs.width), stepsClearOfEdges (subT, subStep, 0.5), 65535 }));
    }
    const double saw = 2.0 * t - 1.0 - wrap;
    const double pulse = (t < knobs.width ? 1.0 : -1.0) + wrap - fall;
    const double main = saw + (pulse - saw) * knobs.shape;
    const double sub = (subT < 0.5 ? 1.0 : -1.0) + subWrap - subFall;
    // tanh of the mix times the drive, the mix's divisor and the drive folded into one factor
    // of the exponential's argument.
    return static_cast<float> (tanhFromExp2x (std::exp ((sub * knobs.sub + main) * knobs.driveScale)));
}

bool InstrumentEngine::deriveSoloistFrame (Voice& voice)
{
    const auto& knobs = soloistKnobs;
    const double pitchBefore = voice.pitch;
    if (voice.pitch != voice.note) // a glide that has arrived would add 0
        voice.pitch += (voice.note - voice.pitch) * glideCoefficient;
    const double frequency = voiceFrequency (voice);
    const float envelopeBefore = voice.envelope;
    const int stageBefore = voice.stage;
    if (voice.stage == Sustain) // where a held note stays: the level follows the Sustain row
        voice.envelope = p[3];
    else if (! stepEnvelope (voice))
        return false;

    double* steps = voice.increments; // main and sub oscillator, kept while the frequency holds
    if (frequency != voice.derivedFrequency)
    {
        voice.derivedFrequency = frequency;
        steps[0] = std::clamp (frequency / sampleRate, 1e-7, 0.45);
        steps[1] = std::clamp (0.5 * frequency / sampleRate, 1e-7, 0.45);
        soloistAheadValid = false;
    }
    if (! soloistAheadValid)
    {
        soloistClearSteps = 0; // new increments or knobs: the corrections' spacing anew
        soloistDrivenAhead = soloistDrive (voice);
        soloistAheadValid = true;
    }

    const double cutoff = std::max (10.0, knobs.cutoff * voice.exp2Cache (static_cast<double> (voice.envelope) * knobs.filterEnvelope));
    voice.filter.tune (cutoff, knobs.resonance, sampleRate);
    // Once the glide's and the envelope's steps leave them as they were (arrived, sustained, or
    // brought to rest by rounding, as a long decay in float is), every following frame would
    // derive the same values, until the next note event, bend or value change.
    monoVoiceStale = voice.pitch != pitchBefore || voice.envelope != envelopeBefore || voice.stage != stageBefore;
    return true;
}

float InstrumentEngine::renderSoloist()
{
    auto& voice = voices[0];
    if (! voice.sounding() || (monoVoiceStale && ! deriveSoloistFrame (voice)))
        return 0.0f;

    // The drive stage's value for this frame was computed during the last one (or on deriving
    // anew): its exponential and division run beside this frame's filter step instead of before it.
    const float driven = soloistDrivenAhead;
    advancePhase (voice.phase[0], voice.increments[0]);
    advancePhase (voice.phase[1], voice.increments[1]);
    soloistDrivenAhead = soloistDrive (voice);
    const float s = voice.filter.step (driven);

    voice.time += soloistKnobs.frameSeconds;
    return 0.70710678f * (s * (voice.envelope * voice.velocity)); // centred: both pan gains are sqrt 0.5
}

} // namespace veksuite
