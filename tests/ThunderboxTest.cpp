/*
 * Checks Thunderbox's drums in three ways. DrumModel keeps its own sixteen voices, noise generator
 * and oscillator phases, and is compared sample by sample with the engine. A veksuite::DrumKit
 * advanced on each lane unit must match the baseline unit bit for bit. A rig struck again
 * mid-sound must render exactly what a fresh rig renders. The model must receive the same noteOn
 * calls in the same order as the engine, then one frame call per rendered frame with the same
 * KitSettings, because its noise and phases advance only as frames are drawn.
 */
#include "engines/instrument/DrumKit.h"
#include "engines/instrument/Oscillators.h"
#include "engines/instrument/VectorUnit.h"
#include "support/InstrumentRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Thunderbox's drums, rendered with their oscillators and envelopes packed side by side, against
// a direct model of the drum formulas: library sines of each phase, each envelope computed from
// the voice's time, voices allocated as the engine does.
namespace
{
constexpr double rate = 48000.0;

struct KitSettings
{
    // pitch is in semitones, so 2^(pitch/12) scales every drum frequency. attack is a linear
    // fade-in time in seconds. decay and tail combine into the envelope scale D used in frame.
    double decay = 0.6, body = 0.7, tail = 0.5, pitch = 0.0, tone = 0.6, attack = 0.001;
    double levels[6] = { 1.0, 1.0, 0.6, 0.8, 0.8, 0.5 }; // kick, snare, hat, clap, tom, metal
};

class DrumModel
{
public:
    // A note that is already sounding restarts in its own slot; otherwise the first free slot
    // (note < 0) is taken. The whole Drum is replaced, so its time, phases and noise filter state
    // all start again from zero.
    void noteOn (int note, float velocity)
    {
        // at throws std::out_of_range for any note not listed here. Types 2 and 3 share the
        // metallic formula with different decays, and types 6 and 7 are both scaled by the last
        // level.
        static const std::map<int, int> types { { 35, 0 }, { 36, 0 }, { 37, 1 }, { 38, 1 }, { 40, 1 }, { 42, 2 }, { 44, 2 }, { 46, 3 }, { 39, 4 },
                                                { 41, 5 }, { 43, 5 }, { 45, 5 }, { 49, 6 }, { 51, 6 }, { 56, 7 } };
        const int type = types.at (note);
        // Type 2 chokes type 3: every sounding type-3 voice is freed before allocation. At frame
        // 1500 of the first test, note 42 cuts the note 46 struck at frame 0.
        if (type == 2)
            for (auto& d : drums)
                if (d.type == 3)
                    d = Drum {};
        // The first loop keeps the earliest slot holding this note. The second fills chosen only
        // when no such slot exists, so a restrike never takes a second voice.
        Drum* chosen = nullptr;
        for (auto& d : drums)
            if (d.note == note)
                chosen = chosen != nullptr ? chosen : &d;
        for (auto& d : drums)
            if (d.note < 0)
                chosen = chosen != nullptr ? chosen : &d;
        *chosen = Drum { note, type, velocity };
    }

    // Sums every sounding voice into one sample, then advances each voice's clock. With the
    // defaults, D = (0.5 + 0.5) × 0.6 = 0.6 s, and body maps 0..1 onto 0.2..1.0.
    float frame (const KitSettings& k)
    {
        const double kit = std::pow (2.0, k.pitch / 12.0), D = (k.tail + 0.5) * k.decay, body = 0.8 * k.body + 0.2;
        // One-pole low-pass coefficient for the noise, with a cutoff of 10000 × tone + 900 Hz; the
        // default tone of 0.6 gives 6900 Hz.
        const double coefficient = 1.0 - std::exp (-2.0 * M_PI * (10000.0 * k.tone + 900.0) / rate);
        float sum = 0.0f;
        for (auto& d : drums)
        {
            if (d.note < 0)
                continue;
            // Every voice draws from the one shared generator, so slot order decides which noise
            // value each drum gets.
            const double t = d.t, n = veksuite::whiteNoise (noise);
            d.z = static_cast<float> (d.z + (n - d.z) * coefficient);
            const double z = d.z, high = n - z;
            // Returns the sine of the phase before advancing it, so a fresh voice starts at sin 0
            // = 0. The increment is capped at 0.45 turns per sample, and the phase is wrapped to
            // [0, 1).
            auto osc = [&] (int i, double f) {
                const double value = std::sin (2.0 * M_PI * d.phase[i]);
                d.phase[i] += std::min (0.45 * rate, f) / rate;
                d.phase[i] -= std::floor (d.phase[i]);
                return value;
            };
            auto env = [&] (double tau, double start = 0.0) { return std::exp (-(t - start) / tau); };
            double s = 0.0;
            switch (d.type)
            {
                // The kick's pitch falls from kit × 173 Hz at t = 0 toward kit × 48 Hz with a 25
                // ms time constant. Its 8 ms noise click scales with tone and vanishes at tone 0.
                case 0: s = (body * osc (0, kit * (125.0 * env (0.025) + 48.0)) * env (0.65 * D) + n * k.tone * 0.18 * env (0.008)) * k.levels[0]; break;
                case 1: s = ((0.2 * osc (1, 330.0 * kit) + osc (0, 180.0 * kit) * k.body) * env (0.17 * D) + (0.3 + k.tone) * z * env (0.32 * D)) * k.levels[1]; break;
                case 4:
                {
                    // Three bursts at 0, 11 and 23 ms, each decaying with 5 ms; the conditions
                    // keep each later burst silent until it starts.
                    const double bursts = env (0.005) + (t >= 0.011 ? env (0.005, 0.011) : 0.0) + (t >= 0.023 ? env (0.005, 0.023) : 0.0);
                    s = (0.4 * env (0.25 * D) + bursts) * high * k.levels[3];
                    break;
                }
                case 5:
                {
                    // Tom pitch follows the note. For note 45 it is 440 × 2^(-21/12) ≈ 130.8 Hz,
                    // starting 1.4 times higher and settling with a 20 ms time constant.
                    const double T = 440.0 * std::pow (2.0, (d.note + 3 - 69) / 12.0) * kit * (1.0 + 0.4 * env (0.02));
                    s = env (0.55 * D) * (0.2 * osc (1, 1.59 * T) + body * osc (0, T)) * k.levels[4];
                    break;
                }
                case 7: s = (0.2 * osc (2, 1130.0 * kit) + osc (1, 800.0 * kit) * osc (0, 540.0 * kit)) * env (0.25 * D) * k.levels[5]; break;
                default:
                {
                    const double ratios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
                    const double base = d.type == 6 ? 1290.0 : 3700.0;
                    double product = 1.0;
                    for (int i = 0; i < 6; ++i)
                        product *= osc (i, base * kit * ratios[i]);
                    const double E = (d.type == 2 ? 0.09 : d.type == 3 ? 0.65 : 1.5) * D;
                    s = env (E) * (2.0 * product + 0.6 * high) * (d.type == 6 ? k.levels[5] : k.levels[2]);
                    break;
                }
            }
            if (t < k.attack)
                s *= t / k.attack;
            // A voice frees itself once t passes max(15 D, 0.1 s), and the sample computed on that
            // frame is dropped. After frame 5000, D = 0.012 gives 0.18 s.
            if (t > std::max (15.0 * D, 0.1))
            {
                d = Drum {};
                continue;
            }
            d.t += 1.0 / rate;
            // Each voice is scaled by sqrt(0.5) and its velocity and summed in float.
            sum += static_cast<float> (std::sqrt (0.5)) * (static_cast<float> (s) * d.velocity);
        }
        return sum;
    }

private:
    // note -1 marks a free slot. z is the voice's noise low-pass state, and phase holds up to six
    // oscillator phases in turns.
    struct Drum
    {
        int note = -1, type = 0;
        float velocity = 0.0f;
        double t = 0.0, phase[6] = {};
        float z = 0.0f;
    };
    Drum drums[16];
    std::uint32_t noise = 6464791u;
};
} // namespace

TEST (InstrumentDrums, PackedDrumsMatchADirectModelAsVoicesComeAndGo)
{
    // Drums start, restart, choke and free themselves (a short Decay), so the packed oscillators
    // move between frames; Kit Pitch and Decay change halfway, restarting the envelopes.
    struct Event
    {
        int frame, note;
        float velocity;
    };
    // Events fire before their frame renders; events sharing a frame go out in list order, which
    // decides the voice slots.
    const Event events[] = { { 0, 36, 1.0f }, { 0, 38, 0.7f }, { 0, 39, 0.9f }, { 0, 46, 0.8f }, { 500, 45, 1.0f }, { 500, 49, 0.6f },
                             { 900, 56, 0.9f }, { 1500, 42, 1.0f }, { 2000, 38, 0.5f }, { 2600, 41, 0.8f }, { 7300, 35, 1.0f },
                             { 7300, 51, 0.7f }, { 8000, 44, 0.9f }, { 9000, 43, 1.0f } };
    InstrumentRig rig (61);
    KitSettings kit;
    kit.decay = 0.01; // every drum frees itself after 0.15 s
    rig.set ("decay", (float) kit.decay);
    DrumModel model;
    // 10^(-9/20) × 0.35 ≈ 0.3548 × 0.35 ≈ 0.124.
    const double outputGain = std::pow (10.0, -9.0 / 20.0) * 0.35;

    double peak = 0.0, worst = 0.0;
    for (int frame = 0; frame < 12000; ++frame)
    {
        for (const auto& e : events)
            if (e.frame == frame)
            {
                rig.engine.noteOn (e.note, e.velocity);
                model.noteOn (e.note, e.velocity);
            }
        if (frame == 5000)
        {
            kit.pitch = 5.0;
            kit.decay = 0.012;
            rig.set ("pitch", (float) kit.pitch).set ("decay", (float) kit.decay);
        }
        const auto index = rig.render (1);
        const double expected = static_cast<float> (model.frame (kit) * outputGain);
        peak = std::max (peak, std::abs (expected));
        worst = std::max (worst, std::abs (rig.left[index] - expected));
        ASSERT_EQ (rig.left[index], rig.right[index]);
    }
    // With a gain of about 0.124, the summed drums must exceed roughly 0.805 at some frame, so the
    // comparison cannot pass on silence.
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, 1e-6);
}

TEST (InstrumentDrums, TheKitAdvancesAlikeOnEveryVectorUnit)
{
    // Oscillators at increments up to 0.45 turns, envelopes falling into the flush to 0; the
    // envelopes of drums beyond the sounding ones stay as they are.
    auto run = [] (veksuite::LaneUnit unit) {
        veksuite::laneUnit = unit;
        auto kit = std::make_unique<veksuite::DrumKit>();
        kit->oscillatorCount = 41;
        kit->drumCount = 15;
        for (int i = 0; i < kit->oscillatorCount; ++i)
            kit->increments[i] = 0.45 * (i + 1) / kit->oscillatorCount;
        for (int i = 0; i < veksuite::DrumKit::decayCount; ++i)
        {
            // Decay value i starts at 1 + i and is multiplied by exp(-0.05 (i + 1)) each step, so
            // after 1000 steps slot 0 holds exp(-50).
            kit->decayValues[i] = 1.0 + i;
            kit->decayFactors[i] = std::exp (-0.05 * (i + 1));
        }
        for (int step = 0; step < 1000; ++step)
            veksuite::advanceDrumKit (*kit);
        return kit;
    };
    // Saved so it can be restored at the end; every unit from 1 up to this value is compared with
    // the baseline.
    const auto widest = veksuite::laneUnit;
    const auto reference = run (veksuite::LaneUnit::baseline);
    for (int i = 0; i < reference->oscillatorCount; ++i)
    {
        // For the first oscillator, 1000 × 0.45/41 ≈ 10.9756 turns, which wraps to about 0.9756.
        const double turns = std::fmod (1000.0 * reference->increments[i], 1.0);
        ASSERT_NEAR (reference->phases[i], turns, 1e-11) << i;
        ASSERT_NEAR (reference->sines[i], std::sin (2.0 * M_PI * reference->phases[i]), 1e-11) << i;
    }
    const int lastSounding = 15 * veksuite::DrumKit::decaysPerVoice - 1;
    EXPECT_NEAR (reference->decayValues[0], std::exp (-50.0), 1e-12 * std::exp (-50.0));
    EXPECT_EQ (reference->decayValues[lastSounding], 0.0); // exp (-3000) flushed
    EXPECT_EQ (reference->decayValues[lastSounding + 1], lastSounding + 2.0); // not sounding: untouched
    for (int unit = 1; unit <= static_cast<int> (widest); ++unit)
    {
        const auto other = run (static_cast<veksuite::LaneUnit> (unit));
        // std::equal compares exactly, so each unit must reproduce the baseline's bits, not merely
        // come close.
        EXPECT_TRUE (std::equal (other->phases, other->phases + veksuite::DrumKit::poolSize, reference->phases)) << unit;
        EXPECT_TRUE (std::equal (other->sines, other->sines + veksuite::DrumKit::poolSize, reference->sines)) << unit;
        EXPECT_TRUE (std::equal (other->decayValues, other->decayValues + veksuite::DrumKit::decayCount, reference->decayValues)) << unit;
    }
    veksuite::laneUnit = widest;
}

TEST (InstrumentDrums, ARestartedKitSoundsAsAFreshOne)
{
    // Drums struck again in the same block as they are stopped or restruck start from their
    // beginning rather than carry on with what was packed before. Kick (with Tone 0), toms and
    // bell sound no noise, so the generator having run on does not matter.
    const int notes[] = { 36, 41, 45, 56 };
    // Strikes the four notes at 0.9 and copies out only the frames of this render, starting at the
    // position render returns.
    auto play = [&] (InstrumentRig& rig, int frames) {
        for (int note : notes)
            rig.engine.noteOn (note, 0.9f);
        const auto first = rig.render (frames);
        return std::vector<float> (rig.left.begin() + (long) first, rig.left.end());
    };
    InstrumentRig freshRig (61);
    freshRig.set ("tone", 0.0f);
    const auto fresh = play (freshRig, 2000);
    for (const bool stopFirst : { true, false })
    {
        InstrumentRig rig (61);
        rig.set ("tone", 0.0f);
        // 777 frames leave the drums mid-sound when they are struck again.
        play (rig, 777);
        if (stopFirst)
            rig.engine.allNotesOff();
        EXPECT_EQ (play (rig, 2000), fresh) << (stopFirst ? "after all notes off" : "struck again");
    }
}
