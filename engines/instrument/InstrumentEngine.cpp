#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "SameRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(_MSC_VER)
    #define VEK_FORCE_INLINE __forceinline
    #define VEK_NO_INLINE __declspec (noinline)
#elif defined(__GNUC__) || defined(__clang__)
    #define VEK_FORCE_INLINE __attribute__ ((always_inline)) inline
    #define VEK_NO_INLINE __attribute__ ((noinline))
#else
    #define VEK_FORCE_INLINE inline
    #define VEK_NO_INLINE
#endif

namespace veksuite
{

namespace
{
// Thunderbox's drum type per note from 35 to 59; -1 = unmapped.
constexpr int drumTypes[25] = {
    0, 0, 1, 1, 4, 1, 5, 2, 5, 2, 5, 3, 5, 5, 6, 5, 6, 6, 6, -1, 6, 7, 6, -1, 6,
};

int drumTypeOf (int note)
{
    return note >= 35 && note <= 59 ? drumTypes[note - 35] : -1;
}

// LFO rate row per product: Regent vibrato, Skyline scan, Satin Keys tremolo, Chapel rotary.
int lfoRateRow (ProductId product)
{
    switch (product)
    {
        case InstrumentEngine::regent: return 12;
        case InstrumentEngine::skyline: return 10;
        case InstrumentEngine::satinKeys: return 8;
        case InstrumentEngine::chapel: return 18;
        default: return -1;
    }
}
} // namespace

InstrumentEngine::InstrumentEngine (ProductId productId)
    : product (productId), descriptor (buildInstrumentDescriptor (productId))
{
    for (int row = 0; row < descriptor.count; ++row)
        fallbackValues[(std::size_t) row] = descriptor.specs[row].defaultValue;
}

void InstrumentEngine::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;

    for (auto& voice : voices)
        clearVoice (voice);
    noteStamps.fill (0);
    noteVelocities.fill (0.0f);
    pitchBend = 0.0;
    lfoPhase = 0.0;
    noteCounter = 0;
    noiseState = 6464791u;
    wheelCos.fill (1.0);
    wheelSin.fill (0.0);
    wheelValues.fill (0.0f);
    frameCounter = 0;
    smoother.fill (0.0f);
    lanes = {};
    lanesStale = true;
    laneDecayRates.fill (-1.0);

    for (int i = 0; i < wheelCount; ++i)
        noteFrequencies[(std::size_t) i] = 440.0 * std::pow (2.0, (i - 12 - 69) / 12.0);
    wheelBend = std::nan ("");

    if (product == skyline)
        buildSkylineTables();

    valuesStale = true; // the rate changed: derive everything again on the next frame
    prepared = true;
}

void InstrumentEngine::startVoice (Voice& voice, int note, float velocity, int drumType)
{
    clearVoice (voice);
    voice.note = note;
    voice.held = true;
    voice.stage = Attack;
    voice.velocity = velocity;
    voice.pitch = note;
    voice.stamp = noteCounter;
    voice.drumType = drumType;
    if (rendersInLanes())
        startLane (static_cast<int> (&voice - voices.data()));
}

Voice& InstrumentEngine::choosePolyphonicVoice (int note)
{
    for (auto& voice : voices)
        if (voice.note == note)
            return voice;
    for (auto& voice : voices)
        if (! voice.sounding())
            return voice;

    // Steal: the oldest released voice if there is one, else the oldest held one.
    Voice* candidate = &voices[0];
    for (auto& voice : voices)
    {
        const bool releasedOverHeld = ! voice.held && candidate->held;
        const bool olderOfSameKind = voice.held == candidate->held && voice.stamp < candidate->stamp;
        if (releasedOverHeld || olderOfSameKind)
            candidate = &voice;
    }
    return *candidate;
}

void InstrumentEngine::noteOn (int note, float velocity)
{
    if (note < 0 || note > 127 || ! std::isfinite (velocity))
        return;
    if (velocity <= 0.0f)
    {
        noteOff (note);
        return;
    }
    velocity = std::min (velocity, 1.0f);

    if (monophonic())
    {
        monoVoiceStale = true;
        noteStamps[(std::size_t) note] = ++noteCounter;
        noteVelocities[(std::size_t) note] = velocity;
        auto& voice = voices[0];
        if (voice.sounding() && voice.held)
        {
            // Legato: the pitch glides to the new note; envelope and time continue.
            voice.note = note;
            voice.stamp = noteCounter;
            voice.velocity = velocity;
            return;
        }
        startVoice (voice, note, velocity, 0);
        return;
    }

    int drumType = 0;
    if (product == thunderbox)
    {
        drumType = drumTypeOf (note);
        if (drumType < 0)
            return;
        if (drumType == 2) // a closed hat chokes the open one
            for (auto& voice : voices)
                if (voice.sounding() && voice.drumType == 3)
                    clearVoice (voice);
    }
    auto& voice = choosePolyphonicVoice (note);
    ++noteCounter;
    startVoice (voice, note, velocity, drumType);
}

void InstrumentEngine::noteOff (int note)
{
    if (note < 0 || note > 127 || product == thunderbox)
        return;

    if (monophonic())
    {
        monoVoiceStale = true;
        noteStamps[(std::size_t) note] = 0;
        auto& voice = voices[0];
        if (voice.note != note)
            return;
        const auto latest = std::max_element (noteStamps.begin(), noteStamps.end());
        if (*latest != 0)
        {
            // Back to the most recent key still down, with its own velocity.
            voice.note = static_cast<int> (latest - noteStamps.begin());
            voice.velocity = noteVelocities[(std::size_t) voice.note];
        }
        else
        {
            voice.held = false;
            voice.stage = Release;
        }
        return;
    }

    for (auto& voice : voices)
        if (voice.note == note)
        {
            voice.held = false;
            voice.stage = Release;
        }
    lanesStale = true;
}

void InstrumentEngine::allNotesOff()
{
    for (auto& voice : voices)
        clearVoice (voice);
    noteStamps.fill (0);
    noteVelocities.fill (0.0f);
    noteCounter = 0;
    smoother.fill (0.0f);
    lanesStale = true;
}

void InstrumentEngine::setPitchBend (float semitones)
{
    pitchBend = std::isfinite (semitones) ? std::clamp (static_cast<double> (semitones), -maxPitchBend, maxPitchBend) : 0.0;
    lanesStale = true; // the lanes' frequencies
    monoVoiceStale = true;
}

// Inline in process(): the frame's only cost while nothing moved is the comparison.
VEK_FORCE_INLINE void InstrumentEngine::sanitise (const float* values)
{
    // Only when the raw values differ (bit for bit) from the previous frame's.
    const float* raw = values != nullptr ? values : fallbackValues.data();
    if (valuesStale || ! sameRows (raw, previousRaw.data(), descriptor.count))
        takeValues (raw);
}

// Out of line: inlined, its loop's registers would be saved and restored on every frame.
VEK_NO_INLINE void InstrumentEngine::takeValues (const float* raw)
{
    valuesStale = false;
    std::memcpy (previousRaw.data(), raw, sizeof (float) * (std::size_t) descriptor.count);
    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        p[(std::size_t) row] = std::isfinite (raw[row]) ? std::clamp (raw[row], rowSpec.minimum, rowSpec.maximum) : rowSpec.defaultValue;
    }
    refreshConstants();
}

void InstrumentEngine::refreshConstants()
{
    attackStep = 1.0 / (p[1] * sampleRate);
    decayCoefficient = 1.0 - std::exp (-6.0 / (p[2] * sampleRate));
    releaseFactor = std::exp (-9.0 / (p[4] * sampleRate));
    outputGain = static_cast<float> (std::pow (10.0, p[0] / 20.0) * (monophonic() ? 0.8 : 0.35));

    const int glideRow = product == soloist ? 11 : product == undertow ? 8 : -1;
    if (glideRow >= 0)
        glideCoefficient = p[(std::size_t) glideRow] > 0.0f ? 1.0 - std::exp (-1.0 / (p[(std::size_t) glideRow] * sampleRate)) : 1.0;

    // What the voices derive from their frequency also depends on the operator ratios (Bronze)
    // and the inharmonicity (Satin Keys).
    const int firstRow = product == bronze ? 5 : 7, rows = product == bronze ? 4 : product == satinKeys ? 1 : 0;
    if (! std::equal (p.begin() + firstRow, p.begin() + firstRow + rows, frequencyRows.begin()))
    {
        std::copy (p.begin() + firstRow, p.begin() + firstRow + rows, frequencyRows.begin());
        for (auto& voice : voices)
            voice.derivedFrequency = -1.0;
        lanesStale = true;
    }

    switch (product)
    {
        case regent: detune = std::pow (2.0, p[6] / 2400.0); break;
        case bronze: setLaneDecayRate (0, 1.0 / p[14]); break; // the modulator envelope
        case satinKeys:
            for (int i = 0; i < 4; ++i)
            {
                modeRates[(std::size_t) i] = (1.0 + 1.8 * i) / p[2];
                modeWeights[(std::size_t) i] = i == 0 ? 1.0 : static_cast<double> (p[6]) * p[5] / (i + 1);
                setLaneDecayRate (i, modeRates[(std::size_t) i]);
            }
            setLaneDecayRate (4, 6.0); // the strike
            setSatinKeysGains();
            break;
        case soloist: deriveSoloistKnobs(); break;
        case chapel: refreshDrawbarGains(); break;
        case thunderbox:
            kitPitch = std::pow (2.0, p[5] / 12.0);
            drumDecay = (p[4] + 0.5) * p[2];
            noiseCoefficient = 1.0 - std::exp (-twoPi * (10000.0 * p[6] + 900.0) / sampleRate);
            break;
        default: break;
    }
}

InstrumentEngine::VoiceSample InstrumentEngine::renderVoice (Voice& voice, double frequency)
{
    switch (product)
    {
        case regent: return renderRegent (voice, frequency);
        case skyline: return renderSkyline (voice, frequency);
        case chapel: return renderChapel (voice);
        default: return renderUndertow (voice, frequency);
    }
}

// The voice loop of the instruments rendered one voice at a time, inlined into process(): a call
// of its own cost Soloist and Chapel about 7 % per frame.
VEK_FORCE_INLINE InstrumentEngine::StereoSum InstrumentEngine::renderVoices()
{
    // Product checks and the frame's length, hoisted: the voice writes below could alias them.
    const bool mono = monophonic();
    const double frameSeconds = 1.0 / sampleRate;
    const auto activeVoices = voices.begin() + (mono ? 1 : voiceCount); // monophonic: voice 0 only
    float sumLeft = 0.0f, sumRight = 0.0f;
    for (auto voiceIt = voices.begin(); voiceIt != activeVoices; ++voiceIt)
    {
        auto& voice = *voiceIt;
        if (! voice.sounding())
            continue;

        if (! mono)
            voice.pitch = voice.note;
        else
            voice.pitch += (voice.note - voice.pitch) * glideCoefficient;

        const double frequency = voiceFrequency (voice);
        if (! stepEnvelope (voice))
            continue;
        const auto sample = renderVoice (voice, frequency);

        voice.time += frameSeconds;
        const float s = sample.s * (voice.envelope * voice.velocity);

        if (sample.pan != voice.pan)
        {
            // Each voice keeps the gains of its own pan (a fixed spread by note) and the engine
            // those of the last pan seen (a pan shared by every voice, moving every frame).
            if (sample.pan != lastPan)
            {
                lastPan = sample.pan;
                lastPanLeft = std::sqrt ((1.0f - sample.pan) / 2.0f);
                lastPanRight = std::sqrt ((1.0f + sample.pan) / 2.0f);
            }
            voice.pan = lastPan;
            voice.panLeft = lastPanLeft;
            voice.panRight = lastPanRight;
        }
        sumLeft += voice.panLeft * s;
        sumRight += voice.panRight * s;
    }
    return { sumLeft, sumRight };
}

// The start of every product's frame: the values sanitised, the frame counted.
VEK_FORCE_INLINE void InstrumentEngine::beginFrame (const float* values)
{
    sanitise (values);
    ++frameCounter;
}

// Soloist and Thunderbox: a frame path of their own, centred.
void InstrumentEngine::renderCentredFrame (float& left, float& right, const float* values)
{
    beginFrame (values);
    left = right = (product == soloist ? renderSoloist() : renderThunderbox()) * outputGain;
}

// The LFO, the products' per-frame steps, the voices, the output smoothers and gain of every
// other product.
void InstrumentEngine::renderPolyphonicFrame (float& left, float& right, const float* values)
{
    beginFrame (values);
    const int rateRow = lfoRateRow (product);
    if (rateRow >= 0)
        advancePhase (lfoPhase, p[(std::size_t) rateRow] / sampleRate);
    switch (product)
    {
        case regent:
        {
            const double vibrato = std::pow (2.0, sineOf (lfoPhase) * p[13] / 12.0);
            regentSteps = { vibrato / detune / sampleRate, vibrato * detune / sampleRate };
            break;
        }
        case skyline: beginSkylineFrame(); break;
        case satinKeys: tremolo = static_cast<float> (1.0 - (0.5 * sineOf (lfoPhase) + 0.5) * p[9]); break;
        case chapel: beginChapelFrame(); break;
        default: break;
    }

    auto [sumLeft, sumRight] = rendersInLanes() ? renderLanes() : renderVoices();

    if (product == bronze || product == undertow)
    {
        // One-pole smoothers; states this small are flushed so silence becomes exact.
        smoother[0] += 0.89585245f * (sumLeft - smoother[0]);
        smoother[1] += 0.89585245f * (sumRight - smoother[1]);
        for (auto& state : smoother)
            if (std::abs (state) < 1e-25f)
                state = 0.0f;
        sumLeft = smoother[0];
        sumRight = smoother[1];
    }
    left = sumLeft * outputGain;
    right = sumRight * outputGain;
}

void InstrumentEngine::process (float& left, float& right, const float* values)
{
    left = right = 0.0f;
    if (! prepared || descriptor.count == 0)
        return;
    // Each path begins the frame itself: only the one taken saves registers.
    if (product == soloist || product == thunderbox)
        renderCentredFrame (left, right, values);
    else
        renderPolyphonicFrame (left, right, values);
}

} // namespace veksuite
