#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// Thunderbox: one synthesised drum per voice, chosen by the note at note-on. Each drum carries
// its own envelopes (scaled by the Decay and Tail rows) and ends by itself; note-offs are ignored.
// The drums' oscillators and envelopes live in the drum kit, where a frame advances all of them
// at once; each voice then mixes its drum from them.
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

// An envelope exp (-(t - start) / (seconds x D, or seconds alone when not scaled)); 0 s = unused.
struct DecayDesign
{
    double seconds = 0.0;
    bool scaled = false;
    double start = 0.0;
};

// A drum's oscillators (those at a fixed frequency sound at base x Kit Pitch x ratio; the kick's
// and the tom's sweep, set every frame) and its envelopes.
struct DrumDesign
{
    int oscillators;
    double bases[6];
    double ratios[6];
    DecayDesign decays[DrumKit::decaysPerVoice];
};

constexpr double metalRatios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
constexpr double unity[6] = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };

constexpr DrumDesign designs[8] = {
    { 1, {}, {}, { { 0.025 }, { 0.65, true }, { 0.008 } } }, // kick
    { 2, { 180.0, 330.0 }, { 1.0, 1.0 }, { { 0.17, true }, { 0.32, true } } }, // snare
    { 6, { 3700.0, 3700.0, 3700.0, 3700.0, 3700.0, 3700.0 }, { metalRatios[0], metalRatios[1], metalRatios[2], metalRatios[3], metalRatios[4], metalRatios[5] }, { { 0.09, true } } }, // closed hat
    { 6, { 3700.0, 3700.0, 3700.0, 3700.0, 3700.0, 3700.0 }, { metalRatios[0], metalRatios[1], metalRatios[2], metalRatios[3], metalRatios[4], metalRatios[5] }, { { 0.65, true } } }, // open hat
    { 0, {}, {}, { { 0.005 }, { 0.005, false, 0.011 }, { 0.005, false, 0.023 }, { 0.25, true } } }, // clap: three bursts over a tail
    { 2, {}, {}, { { 0.02 }, { 0.55, true } } }, // tom
    { 6, { 1290.0, 1290.0, 1290.0, 1290.0, 1290.0, 1290.0 }, { metalRatios[0], metalRatios[1], metalRatios[2], metalRatios[3], metalRatios[4], metalRatios[5] }, { { 1.5, true } } }, // cymbal
    { 3, { 540.0, 800.0, 1130.0 }, { unity[0], unity[1], unity[2] }, { { 0.25, true } } }, // bell
};
} // namespace

void InstrumentEngine::syncDrumKit()
{
    // Pack the sounding voices' drums in voice order, each keeping its oscillators, envelopes,
    // time and noise; a voice that has started since the last packing (its time 0) begins with
    // its phases and sines at 0 and its envelopes to be derived. The drums' times run on in the
    // kit; each voice is given its drum's time at the end of the frame now starting, which only
    // a new start sets back to 0.
    const DrumKit before = drumKit;
    int drumBefore[voiceCount];
    std::fill_n (drumBefore, voiceCount, -1);
    for (int d = 0; d < before.drumCount; ++d)
        drumBefore[before.voices[d]] = d;

    int drums = 0, next = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[(std::size_t) v];
        if (! voice.sounding())
            continue;
        const int count = designs[voice.drumType].oscillators;
        const int from = voice.time == 0.0 ? -1 : drumBefore[v];
        drumKit.types[drums] = voice.drumType;
        drumKit.velocities[drums] = voice.velocity;
        drumKit.times[drums] = from < 0 ? 0.0 : before.times[from];
        drumKit.noiseLow[drums] = from < 0 ? 0.0f : before.noiseLow[from];
        voice.time = drumKit.times[drums] + 1.0 / sampleRate;
        for (int j = 0; j < count; ++j)
        {
            drumKit.phases[next + j] = from < 0 ? 0.0 : before.phases[before.firstOscillator[from] + j];
            drumKit.sines[next + j] = from < 0 ? 0.0 : before.sines[before.firstOscillator[from] + j];
        }
        for (int slot = 0; slot < DrumKit::decaysPerVoice; ++slot)
        {
            const int i = drums * DrumKit::decaysPerVoice + slot, was = from * DrumKit::decaysPerVoice + slot;
            drumKit.decayRates[i] = from < 0 ? -1.0 : before.decayRates[was];
            drumKit.decayValues[i] = from < 0 ? 0.0 : before.decayValues[was];
            drumKit.decayFactors[i] = from < 0 ? 0.0 : before.decayFactors[was];
        }
        drumKit.voices[drums] = v;
        drumKit.firstOscillator[drums] = next;
        next += count;
        ++drums;
    }
    drumKit.drumCount = drums;
    drumKit.oscillatorCount = next;
    voicesChanged = false;
    drumKit.kitPitch = -1.0; // derive the constants of every drum again
}

void InstrumentEngine::deriveDrumConstants()
{
    drumKit.kitPitch = kitPitch;
    drumKit.drumDecay = drumDecay;
    drumKit.sampleRate = sampleRate;
    drumKit.endTime = std::max (15.0 * drumDecay, 0.1);
    const double limit = 0.45 * sampleRate;
    for (int d = 0; d < drumKit.drumCount; ++d)
    {
        const auto& voice = voices[(std::size_t) drumKit.voices[d]];
        const auto& design = designs[voice.drumType];
        double* steps = drumKit.increments + drumKit.firstOscillator[d];
        if (design.bases[0] > 0.0)
            for (int j = 0; j < design.oscillators; ++j)
                steps[j] = std::min (limit, design.bases[j] * kitPitch * design.ratios[j]) / sampleRate;
        drumKit.tomPitches[d] = 440.0 * std::exp2 ((voice.note + 3 - 69) / 12.0) * kitPitch;

        // An envelope whose rate changes restarts from the exponential at the voice's time.
        for (int slot = 0; slot < DrumKit::decaysPerVoice; ++slot)
        {
            const auto& decay = design.decays[slot];
            const int i = d * DrumKit::decaysPerVoice + slot;
            const double rate = decay.seconds > 0.0 ? 1.0 / (decay.scaled ? decay.seconds * drumDecay : decay.seconds) : 0.0;
            if (rate == drumKit.decayRates[i])
                continue;
            drumKit.decayRates[i] = rate;
            drumKit.decayValues[i] = std::exp (-rate * (drumKit.times[d] - decay.start));
            drumKit.decayFactors[i] = std::exp (-rate / sampleRate);
        }
    }
}

float InstrumentEngine::renderThunderbox()
{
    if (voicesChanged)
        syncDrumKit();
    if (kitPitch != drumKit.kitPitch || drumDecay != drumKit.drumDecay || sampleRate != drumKit.sampleRate)
        deriveDrumConstants();

    // Read once: the voices' writes below could alias them.
    const double k = kitPitch, limit = 0.45 * sampleRate, frameSeconds = 1.0 / sampleRate, lowPass = noiseCoefficient;
    const double attack = p[1], bodyRow = p[3], tone = p[6], endTime = drumKit.endTime;
    const double kick = p[7], snare = p[8], hat = p[9], clap = p[10], tom = p[11], metal = p[12];
    const double body = 0.8 * bodyRow + 0.2;
    // A swept oscillator's increment for this frame's frequency.
    auto increment = [&] (double frequency) { return std::min (limit, frequency) * frameSeconds; };

    std::uint32_t noise = noiseState; // the shared generator, stepped once per sounding voice
    float sum = 0.0f;
    for (int d = 0; d < drumKit.drumCount; ++d)
    {
        const double t = drumKit.times[d];
        const double n = whiteNoise (noise);
        // The low-passed noise, followed only by the drums that sound it or its high part.
        auto lowNoise = [&] {
            const float z = static_cast<float> (drumKit.noiseLow[d] + (n - drumKit.noiseLow[d]) * lowPass);
            drumKit.noiseLow[d] = z;
            return static_cast<double> (z);
        };
        // The sines of this voice's oscillators and its envelopes at t; the swept increments.
        const double* o = drumKit.sines + drumKit.firstOscillator[d];
        double* steps = drumKit.increments + drumKit.firstOscillator[d];
        const double* e = drumKit.decayValues + d * DrumKit::decaysPerVoice;

        double s = 0.0;
        switch (drumKit.types[d])
        {
            case Kick:
                steps[0] = increment (k * (125.0 * e[0] + 48.0));
                s = (body * o[0] * e[1] + n * tone * 0.18 * e[2]) * kick;
                break;
            case Snare: s = ((0.2 * o[1] + o[0] * bodyRow) * e[0] + (0.3 + tone) * lowNoise() * e[1]) * snare; break;
            case Clap:
            {
                const double high = n - lowNoise();
                double bursts = e[0];
                if (t >= 0.011)
                    bursts += e[1];
                if (t >= 0.023)
                    bursts += e[2];
                s = (0.4 * e[3] + bursts) * high * clap;
                break;
            }
            case Tom:
            {
                const double base = drumKit.tomPitches[d] * (1.0 + 0.4 * e[0]);
                steps[0] = increment (base);
                steps[1] = increment (1.59 * base);
                s = e[1] * (0.2 * o[1] + body * o[0]) * tom;
                break;
            }
            case Bell: s = (0.2 * o[2] + o[1] * o[0]) * e[0] * metal; break;
            default: // hats and cymbal: six inharmonic oscillators ring-multiplied, plus noise
            {
                const double high = n - lowNoise();
                double product = 1.0;
                for (int i = 0; i < 5; ++i)
                    product *= o[i];
                s = e[0] * (product * o[5] * 2.0 + high * 0.6) * (drumKit.types[d] == Cymbal ? metal : hat);
                break;
            }
        }

        if (t < attack)
            s *= t / attack;
        if (t > endTime)
        {
            clearVoice (voices[(std::size_t) drumKit.voices[d]]);
            continue;
        }
        drumKit.times[d] = t + frameSeconds;
        sum += 0.70710678f * (static_cast<float> (s) * drumKit.velocities[d]); // centred: both pan gains are sqrt 0.5
    }
    noiseState = noise;
    advanceDrumKit (drumKit);
    return sum;
}

} // namespace veksuite
