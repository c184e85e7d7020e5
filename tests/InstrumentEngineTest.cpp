#include "support/InstrumentRig.h"
#include "support/SignalAnalysis.h"
#include "engines/instrument/SameRows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

// The voice engine shared by the instruments: allocation and stealing, the monophonic note
// stack, the envelope, pitch bend, the output scaling and the end of the last tail.
using veksuite::InstrumentEngine;
using veksuite::Voice;

namespace
{
constexpr int regent = 55, soloist = 56, bronze = 57, chapel = 60, thunderbox = 61, undertow = 62;

int voiceOf (const InstrumentEngine& engine, int note)
{
    for (int i = 0; i < InstrumentEngine::voiceCount; ++i)
        if (engine.voice (i).note == note)
            return i;
    return -1;
}

// Chapel with only the 8 ft drawbar, no percussion, leakage or rotary: every note is a pure sine
// at its own frequency, 0.23 x envelope x velocity before the pan and output stage.
InstrumentRig& pureOrgan (InstrumentRig& rig)
{
    for (const char* bar : { "draw16", "draw513", "draw4", "draw223", "draw2", "draw135", "draw113", "draw1" })
        rig.set (bar, 0.0f);
    return rig.set ("draw8", 8.0f).set ("percussion", 0.0f).set ("leakage", 0.0f).set ("depth", 0.0f);
}
} // namespace

TEST (InstrumentVoices, SeventeenthNoteStealsTheOldestReleasedVoiceElseTheOldestHeld)
{
    InstrumentRig rig (regent);
    auto& engine = rig.engine;
    for (int i = 0; i < 16; ++i)
        engine.noteOn (40 + i, 1.0f);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (engine.voice (i).note, 40 + i);
    rig.render (100);

    engine.noteOn (56, 1.0f); // all held: the oldest, voice 0, goes
    EXPECT_EQ (voiceOf (engine, 56), 0);
    EXPECT_EQ (voiceOf (engine, 40), -1);

    engine.noteOff (47); // voice 7, released second in time but started later than voice 5
    engine.noteOff (45);
    rig.render (100); // both still in their tails
    engine.noteOn (57, 1.0f);
    engine.noteOn (58, 1.0f);
    engine.noteOn (59, 1.0f); // no released voice left: the oldest held is voice 1
    EXPECT_EQ (voiceOf (engine, 57), 5);
    EXPECT_EQ (voiceOf (engine, 58), 7);
    EXPECT_EQ (voiceOf (engine, 59), 1);
    EXPECT_TRUE (engine.voice (5).held);
    EXPECT_EQ (engine.voice (5).stage, veksuite::Attack);
}

TEST (InstrumentVoices, RepeatedNoteRestartsItsOwnVoiceFromTheBeginning)
{
    // Without vibrato the restarted voice must sound exactly like a fresh one.
    InstrumentRig played (regent), fresh (regent);
    played.set ("lfodepth", 0.0f);
    fresh.set ("lfodepth", 0.0f);
    played.engine.noteOn (60, 0.8f);
    played.render (5000);
    played.engine.noteOn (60, 0.8f);
    EXPECT_EQ (voiceOf (played.engine, 60), 0);
    for (int i = 1; i < InstrumentEngine::voiceCount; ++i)
        EXPECT_FALSE (played.engine.voice (i).sounding());
    const auto restart = played.render (3000);

    fresh.engine.noteOn (60, 0.8f);
    fresh.render (3000);
    for (std::size_t i = 0; i < 3000; ++i)
        ASSERT_EQ (played.left[restart + i], fresh.left[i]) << i;
}

TEST (InstrumentVoices, VelocityZeroReleasesAndInvalidNotesAreIgnored)
{
    InstrumentRig rig (regent);
    auto& engine = rig.engine;
    engine.noteOn (60, 1.0f);
    engine.noteOn (62, 1.0f);
    rig.render (10);
    engine.noteOn (60, 0.0f);
    engine.noteOn (62, -1.0f);
    for (int note : { 60, 62 })
    {
        const auto& voice = engine.voice (voiceOf (engine, note));
        EXPECT_FALSE (voice.held);
        EXPECT_EQ (voice.stage, veksuite::Release);
    }

    engine.noteOn (128, 1.0f);
    engine.noteOn (-1, 1.0f);
    engine.noteOn (64, std::numeric_limits<float>::quiet_NaN());
    engine.noteOn (65, std::numeric_limits<float>::infinity());
    engine.noteOff (200);
    EXPECT_EQ (voiceOf (engine, 64), -1);
    EXPECT_EQ (voiceOf (engine, 65), -1);
    engine.noteOn (66, 7.0f);
    EXPECT_EQ (engine.voice (voiceOf (engine, 66)).velocity, 1.0f);
}

TEST (InstrumentVoices, SoloistGlidesLegatoAndReturnsToTheHeldKey)
{
    InstrumentRig rig (soloist);
    auto& engine = rig.engine;
    const auto& voice = engine.voice (0);
    const double glide = 0.08, c = 1.0 - std::exp (-1.0 / (glide * rig.rate));

    engine.noteOn (60, 1.0f); // C
    rig.render (4800);
    const double timeBefore = voice.time;
    const int stageBefore = voice.stage;

    engine.noteOn (64, 0.5f); // E: no new attack, the pitch glides
    EXPECT_EQ (voice.note, 64);
    EXPECT_EQ (voice.velocity, 0.5f);
    EXPECT_EQ (voice.time, timeBefore);
    EXPECT_EQ (voice.stage, stageBefore);
    rig.render (1);
    EXPECT_NEAR (voice.pitch, 60.0 + 4.0 * c, 1e-9);
    rig.render (static_cast<int> (glide * rig.rate) - 1); // one time constant
    EXPECT_NEAR (voice.pitch, 64.0 - 4.0 * std::exp (-1.0), 1e-3);

    engine.noteOff (64); // back to C with C's velocity
    EXPECT_EQ (voice.note, 60);
    EXPECT_EQ (voice.velocity, 1.0f);
    EXPECT_TRUE (voice.held);
    rig.render (48000);
    EXPECT_NEAR (voice.pitch, 60.0, 4.0 * std::exp (-48000.0 * c) + 1e-9);
    EXPECT_NEAR (analysis::measureFrequency (rig.left, rig.left.size() - 32768, 261.6, rig.rate), 440.0 * std::exp2 (-9.0 / 12.0), 0.05);

    engine.noteOff (60);
    EXPECT_FALSE (voice.held);
    EXPECT_EQ (voice.stage, veksuite::Release);

    // A key released while another sounds only leaves the stack.
    engine.noteOn (48, 1.0f);
    engine.noteOn (50, 1.0f);
    engine.noteOff (48);
    EXPECT_EQ (voice.note, 50);
    engine.noteOff (50);
    EXPECT_EQ (voice.stage, veksuite::Release);
}

TEST (InstrumentVoices, EnvelopeTimesMeasuredFromTheRenderedAmplitude)
{
    // 440 Hz at 44 kHz: each 100-sample window holds exactly one period of the sine.
    const double rate = 44000.0, attack = 0.3, decay = 1.2, sustain = 0.4, release = 1.0;
    InstrumentRig rig (chapel, rate);
    pureOrgan (rig).set ("attack", (float) attack).set ("decay", (float) decay).set ("sustain", (float) sustain).set ("release", (float) release);
    rig.engine.noteOn (69, 1.0f);
    rig.render (static_cast<int> (2.0 * rate));
    rig.engine.noteOff (69);
    rig.render (static_cast<int> (2.0 * rate));

    std::vector<double> amplitude, centre;
    for (std::size_t start = 0; start + 100 <= rig.left.size(); start += 100)
    {
        double energy = 0.0;
        for (std::size_t n = start; n < start + 100; ++n)
            energy += (double) rig.left[n] * rig.left[n];
        amplitude.push_back (std::sqrt (2.0 * energy / 100.0));
        centre.push_back ((static_cast<double> (start) + 49.5) / rate);
    }
    const double full = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);
    // Time at which the amplitude first crosses a level, interpolated between windows.
    auto crossing = [&] (double level, double after, bool rising) {
        for (std::size_t w = 1; w < amplitude.size(); ++w)
            if (centre[w - 1] >= after && (rising ? amplitude[w] >= level && amplitude[w - 1] < level : amplitude[w] <= level && amplitude[w - 1] > level))
                return centre[w - 1] + (centre[w] - centre[w - 1]) * (level - amplitude[w - 1]) / (amplitude[w] - amplitude[w - 1]);
        return -1.0;
    };

    // Linear attack: half the level at half the attack time.
    EXPECT_NEAR (crossing (0.5 * full, 0.0, true), attack / 2.0, 0.05 * attack / 2.0);
    // Decay towards the sustain level with time constant decay / 6.
    const double decayed = crossing (full * (sustain + (1.0 - sustain) * std::exp (-1.0)), attack, false) - attack;
    EXPECT_NEAR (decayed, decay / 6.0, 0.05 * decay / 6.0);
    EXPECT_NEAR (amplitude[static_cast<std::size_t> (1.9 * rate / 100)], sustain * full, 0.01 * sustain * full);
    // Release with time constant release / 9.
    const double released = crossing (sustain * full * std::exp (-1.0), 2.0, false) - 2.0;
    EXPECT_NEAR (released, release / 9.0, 0.05 * release / 9.0);
}

TEST (InstrumentVoices, LaneEnvelopesStepExactlyAsDesignedThroughEveryStage)
{
    // The envelope modelled apart, frame by frame in float as designed, against the voices of the
    // instruments rendered in lanes: a note, then 1 or 15 more 1000 frames later, all released
    // together after n frames (attacking, decaying or sustained); then one release step.
    const double rate = 48000.0;
    const float attack = 0.002f, decay = 0.03f, sustain = 0.5f, release = 0.18f;
    auto model = [&] (int frames) {
        float envelope = 0.0f;
        int stage = 1;
        for (int n = 0; n < frames; ++n)
        {
            if (stage == 1 && (envelope = static_cast<float> (envelope + 1.0 / (attack * rate))) >= 1.0f)
                envelope = 1.0f, stage = 2;
            else if (stage == 2)
            {
                envelope = static_cast<float> (envelope + (sustain - envelope) * (1.0 - std::exp (-6.0 / (decay * rate))));
                if (std::abs (envelope - sustain) < 1e-5f)
                    envelope = sustain, stage = 3;
            }
        }
        return static_cast<float> (envelope * std::exp (-9.0 / (release * rate)));
    };
    constexpr int satinKeys = 59;
    for (int product : { bronze, satinKeys })
        for (int notes : { 2, 16 }) // a voice at a time, or in vector lanes
            for (int frames : { 1050, 1500, 3000, 6000 }) // the later notes attacking, decaying or sustained
            {
                InstrumentRig rig (product, rate);
                rig.set ("attack", attack).set ("decay", decay).set ("sustain", sustain).set ("release", release);
                rig.engine.noteOn (40, 0.8f);
                rig.render (1000);
                for (int i = 1; i < notes; ++i)
                    rig.engine.noteOn (40 + 3 * i, 0.6f);
                rig.render (frames - 1000);
                for (int i = 0; i < notes; ++i)
                    rig.engine.noteOff (40 + 3 * i);
                rig.render (1);
                const auto context = "product " + std::to_string (product) + ", " + std::to_string (notes) + " notes, " + std::to_string (frames) + " frames";
                EXPECT_EQ (rig.engine.voice (0).envelope, model (frames)) << context;
                for (int i = 1; i < notes; ++i)
                    EXPECT_EQ (rig.engine.voice (i).envelope, model (frames - 1000)) << context << ", voice " << i;
            }
}

TEST (InstrumentVoices, HeldVoicesInLanesFollowTheSustainKnobAndReleaseFromIt)
{
    // Two rigs play the same chord into sustain; then one halves its Sustain. The envelope scales
    // the voices linearly and halving is exact in floating point, so from then on (through the
    // release) the halved rig must give exactly half the other's output, frame by frame, once
    // Bronze's output smoother has forgotten the frames before the change.
    constexpr int satinKeys = 59;
    for (int product : { bronze, satinKeys })
    {
        InstrumentRig full (product), halved (product);
        for (auto* rig : { &full, &halved })
        {
            rig->set ("attack", 0.001f).set ("decay", 0.03f).set ("sustain", 0.5f);
            for (int i = 0; i < 16; ++i)
                rig->engine.noteOn (40 + 3 * i, 0.4f + 0.03f * i);
            rig->render (4800);
        }
        ASSERT_EQ (halved.engine.voice (15).stage, veksuite::Sustain) << "product " << product;
        halved.set ("sustain", 0.25f);
        const auto first = halved.render (2400) + 64;
        full.render (2400);
        for (auto* rig : { &full, &halved })
        {
            for (int i = 0; i < 16; ++i)
                rig->engine.noteOff (40 + 3 * i);
            rig->render (2400);
        }
        int mismatches = 0;
        float loudest = 0.0f;
        for (std::size_t n = first; n < full.left.size(); ++n)
        {
            mismatches += halved.left[n] != 0.5f * full.left[n] || halved.right[n] != 0.5f * full.right[n];
            loudest = std::max (loudest, std::abs (full.left[n]));
        }
        EXPECT_EQ (mismatches, 0) << "product " << product;
        EXPECT_GT (loudest, 1e-5f) << "product " << product;
        EXPECT_EQ (halved.engine.voice (0).stage, veksuite::Release) << "product " << product;
    }
}

TEST (InstrumentVoices, SixteenVoicesAreScaledBeforeTheOutputGain)
{
    // One voice: 0.23 (organ) x 0.35 (polyphonic) x Output x equal-power centre.
    InstrumentRig single (chapel);
    pureOrgan (single);
    single.engine.noteOn (69, 1.0f);
    const auto start = single.render (48000) + 8192;
    const double expected = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);
    EXPECT_NEAR (std::abs (analysis::dftAt (single.left, start, 32768, 440.0, 48000.0)), expected, 1e-4 * expected);

    for (int product : { 55, 56, 57, 58, 59, 60, 61, 62 })
    {
        float peaks[2] = {};
        int index = 0;
        for (float output : { -9.0f, -29.0f })
        {
            InstrumentRig rig (product);
            rig.set ("output", output);
            if (product != thunderbox)
                rig.set ("sustain", 1.0f);
            for (int i = 0; i < 16; ++i)
                rig.engine.noteOn (product == thunderbox ? 35 + i : 48 + 2 * i, 1.0f);
            rig.render (24000);
            for (std::size_t i = 0; i < rig.left.size(); ++i)
                peaks[index] = std::max ({ peaks[index], std::abs (rig.left[i]), std::abs (rig.right[i]) });
            ++index;
        }
        EXPECT_NEAR (20.0 * std::log10 (peaks[0] / peaks[1]), 20.0, 1e-4) << "product " << product;
        std::printf ("product %d: 16 notes at velocity 1, peak at Output -9 dB = %.4f (%.2f dBFS)\n", product, peaks[0], 20.0 * std::log10 (peaks[0]));
    }
}

TEST (InstrumentVoices, SilenceFollowsTheLastReleaseTailExactly)
{
    // Voices held at 1 fall by exp(-9 / (release x rate)) per frame and stop below 1e-5.
    const double release = 0.3, factor = std::exp (-9.0 / (release * 48000.0));
    const int tail = static_cast<int> (std::ceil (std::log (1e-5) / std::log (factor)));
    InstrumentRig rig (chapel);
    pureOrgan (rig).set ("release", (float) release);
    for (int i = 0; i < 16; ++i)
        rig.engine.noteOn (48 + i, 1.0f);
    rig.render (4800);
    for (int i = 0; i < 15; ++i)
        rig.engine.noteOff (48 + i);
    rig.render (2400);
    rig.engine.noteOff (63);
    const auto lastRelease = rig.render (tail + 4800);

    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < rig.left.size(); ++i)
        if (rig.left[i] != 0.0f || rig.right[i] != 0.0f)
            lastSound = i;
    EXPECT_NEAR ((double) (lastSound - lastRelease), tail - 1, 2.0);
    for (int i = 0; i < InstrumentEngine::voiceCount; ++i)
        EXPECT_FALSE (rig.engine.voice (i).sounding());
}

TEST (InstrumentVoices, EveryInstrumentFallsToExactSilence)
{
    for (int product = 55; product <= 62; ++product)
    {
        InstrumentRig rig (product);
        for (int i = 0; i < 16; ++i)
            rig.engine.noteOn (35 + 3 * i, 1.0f);
        rig.render (4800);
        for (int i = 0; i < 16; ++i)
            rig.engine.noteOff (35 + 3 * i);
        rig.render (11 * 48000); // Thunderbox's longest drum frees itself after 15 x 0.6 s
        const auto quiet = rig.render (4800);
        for (std::size_t i = quiet; i < rig.left.size(); ++i)
            ASSERT_TRUE (rig.left[i] == 0.0f && rig.right[i] == 0.0f) << "product " << product << " frame " << i;
        for (int i = 0; i < InstrumentEngine::voiceCount; ++i)
            EXPECT_FALSE (rig.engine.voice (i).sounding()) << "product " << product;
    }
}

TEST (InstrumentVoices, AllNotesOffStopsEveryVoiceAtOnce)
{
    for (int product : { regent, bronze, chapel, undertow })
    {
        InstrumentRig rig (product);
        for (int i = 0; i < 16; ++i)
            rig.engine.noteOn (40 + i, 1.0f);
        rig.render (1000);
        rig.engine.allNotesOff();
        const auto after = rig.render (10);
        for (std::size_t i = after; i < rig.left.size(); ++i)
            EXPECT_EQ (rig.left[i], 0.0f) << "product " << product;
    }
}

TEST (InstrumentVoices, SilentBeforePrepareAndNonFiniteValuesFallBackToDefaults)
{
    InstrumentEngine unprepared (regent);
    unprepared.noteOn (60, 1.0f);
    float left = 1.0f, right = 1.0f;
    unprepared.process (left, right, nullptr);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);

    InstrumentRig withDefaults (regent), withNaN (regent);
    withNaN.values.fill (std::numeric_limits<float>::quiet_NaN());
    for (auto* rig : { &withDefaults, &withNaN })
    {
        rig->engine.noteOn (60, 1.0f);
        rig->render (2000);
    }
    EXPECT_EQ (withDefaults.left, withNaN.left);
}

TEST (InstrumentVoices, PitchBendShiftsEveryVoiceAndIsClamped)
{
    struct Case
    {
        float bend;
        double semitones;
    };
    for (const auto& c : { Case { 8191.0f / 4096.0f, 8191.0 / 4096.0 }, Case { -2.0f, -2.0 }, Case { 60.0f, 48.0 } })
    {
        InstrumentRig rig (chapel, 96000.0);
        pureOrgan (rig);
        rig.engine.setPitchBend (c.bend);
        rig.engine.noteOn (45, 1.0f);
        const auto start = rig.render (40000);
        const double expected = 440.0 * std::exp2 ((45.0 + c.semitones - 69.0) / 12.0);
        EXPECT_NEAR (analysis::cents (analysis::measureFrequency (rig.left, start, expected, rig.rate), expected), 0.0, 0.1) << c.bend;
    }
}

TEST (InstrumentVoices, AChangeInAnyRowIsNoticed)
{
    // The frame's "nothing moved" test compares groups of rows of fixed size for some counts and
    // calls memcmp for others: every row of every count up to the engine's maximum must be seen,
    // down to a single bit (a sign, the low mantissa bit), and no row past the count.
    std::array<float, veksuite::maxParameters + 4> previous {}, raw {};
    for (std::size_t row = 0; row < previous.size(); ++row)
        previous[row] = 0.25f * static_cast<float> (row) - 1.0f;
    for (int count = 1; count <= veksuite::maxParameters; ++count)
    {
        raw = previous;
        raw[(std::size_t) count] = 99.0f; // past the last row
        EXPECT_TRUE (veksuite::sameRows (raw.data(), previous.data(), count)) << count << " rows";
        for (int row = 0; row < count; ++row)
            for (const float changed : { -previous[(std::size_t) row], std::nextafter (previous[(std::size_t) row], 100.0f) })
            {
                raw = previous;
                raw[(std::size_t) row] = changed;
                EXPECT_FALSE (veksuite::sameRows (raw.data(), previous.data(), count)) << "row " << row << " of " << count;
            }
    }
}
