/*
 * Measures the eight instruments from their rendered output against designed values: fundamentals
 * within a cent, the drum pitches and kick sweep, the hat choke, Bronze without modulation, the
 * Skyline band limits, Chapel's drawbars and wheels, and the Satin Keys modes. The oscillator
 * primitives and vector kernels are tested directly. Most tests build an InstrumentRig for a
 * product number, set parameters by id, play notes on rig.engine and render frames into rig.left
 * and rig.right. render returns the index where the new frames begin, and that index places the
 * analysis window for measureFrequency, dftAt or magnitudeSpectrum. Several tests model a signal
 * apart, frame by frame, and require the output to match within a tiny tolerance or bit for bit.
 */
#include "engines/instrument/Oscillators.h"
#include "engines/instrument/VectorUnit.h"
#include "engines/instrument/WheelRotation.h"
#include "support/InstrumentRig.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// What the eight instruments sound like, measured from their output: pitch, spectra, the drum
// voices, and the oscillators' band limiting.
namespace
{
// The analyses below assume the rig renders at this rate whenever no other rate is passed to it.
constexpr double rate = 48000.0;

// Equal temperament with note 69 at 440 Hz. Note 57 gives 220 Hz, and fractional notes such as 96
// + 1 give bent pitches.
double noteFrequency (double note)
{
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

// The ratio is floored at 1e-30, so a zero level reads -600 dB instead of taking the log of zero.
double decibels (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1e-30));
}

using Settings = std::vector<std::pair<const char*, float>>;

// Pairs are applied in order, so a later entry for the same id wins. The rig is returned so calls
// can be chained.
InstrumentRig& apply (InstrumentRig& rig, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        rig.set (id, value);
    return rig;
}

// With every drawbar at 0, Chapel stays silent until a test raises one bar, and the silent check
// below relies on this.
const Settings pureOrgan { { "draw16", 0 }, { "draw513", 0 }, { "draw8", 0 }, { "draw4", 0 }, { "draw223", 0 }, { "draw2", 0 },
                           { "draw135", 0 }, { "draw113", 0 }, { "draw1", 0 }, { "percussion", 0 }, { "leakage", 0 }, { "depth", 0 } };
} // namespace

// A product, the settings that make its fundamental clean enough to measure, and the expected
// frequency as a multiple of the note's.
struct PitchCase
{
    int product;
    Settings settings;
    double factor = 1.0; // designed fundamental over the note's frequency
};

class InstrumentPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (InstrumentPitch, NotesSoundWithinOneCentOfTheirFrequency)
{
    // Each note gets a fresh rig, so no earlier tail falls into the window.
    for (int note : { 36, 60, 96 })
    {
        InstrumentRig rig (GetParam().product);
        apply (rig, GetParam().settings).engine.noteOn (note, 1.0f);
        // The first 4800 frames (0.1 s) cover the attack, and the 32768 frames after them are
        // measured.
        rig.render (4800 + 32768);
        const double expected = noteFrequency (note) * GetParam().factor;
        const double measured = analysis::measureFrequency (rig.left, 4800, expected, rate);
        EXPECT_NEAR (analysis::cents (measured, expected), 0.0, 1.0) << "note " << note << ": " << measured << " Hz";
        std::printf ("product %d note %d: %+.4f cent\n", GetParam().product, note, analysis::cents (measured, expected));
    }
}

// Bronze with ratio1 at 3 must sound at 3 f, and Undertow with pitch 7 must sound 7 semitones up.
INSTANTIATE_TEST_SUITE_P (PitchedInstruments, InstrumentPitch,
                          ::testing::Values (PitchCase { 55, { { "detune", 0 }, { "lfodepth", 0 } } },
                                             PitchCase { 56, { { "sub", 0 } } },
                                             PitchCase { 57, {} },
                                             PitchCase { 57, { { "ratio1", 3 } }, 3.0 },
                                             PitchCase { 58, { { "scandepth", 0 } } },
                                             PitchCase { 58, { { "table", 2 }, { "position", 1 } } },
                                             PitchCase { 59, { { "tine", 0 } } },
                                             PitchCase { 60, {} },
                                             PitchCase { 62, { { "drop", 0 } } },
                                             PitchCase { 62, { { "drop", 0 }, { "pitch", 7 } }, std::exp2 (7.0 / 12.0) }));

TEST (InstrumentSound, ThunderboxDrumsSoundAtTheirDesignedPitches)
{
    struct Case
    {
        int note;
        float kitPitch;
        double frequency; // a component of the drum's design
    };
    const Case cases[] = {
        { 45, 0.0f, noteFrequency (48) }, // tom: the note 3 semitones up
        { 41, 12.0f, 2.0 * noteFrequency (44) },
        { 38, -12.0f, 0.5 * 180.0 }, // snare's low oscillator
        { 56, 0.0f, 800.0 - 540.0 }, // cowbell: the ring product's difference tone
    };
    for (const auto& c : cases)
    {
        InstrumentRig rig (61);
        // Long tail and decay keep the drum sounding through the whole measured window.
        rig.set ("pitch", c.kitPitch).set ("tail", 2.0f).set ("decay", 3.0f);
        rig.engine.noteOn (c.note, 1.0f);
        rig.render (9600 + 32768); // from 0.2 s: the tom's pitch bend has settled
        const double measured = analysis::measureFrequency (rig.left, 9600, c.frequency, rate);
        EXPECT_NEAR (analysis::cents (measured, c.frequency), 0.0, 1.0) << "note " << c.note;
    }
}

TEST (InstrumentSound, ThunderboxKickSweepsFrom173HzTowards48Hz)
{
    InstrumentRig rig (61);
    rig.set ("tone", 0.0f); // no noise click
    rig.engine.noteOn (36, 1.0f);
    rig.render (24000);

    // Phase in turns of a sine whose frequency is 125 exp(-t / 0.025) + 48 Hz.
    auto phase = [] (double t) { return 48.0 * t + 125.0 * 0.025 * (1.0 - std::exp (-t / 0.025)); };
    // Each sign change gives a zero crossing, placed between its two frames by linear
    // interpolation and converted to seconds.
    std::vector<double> crossings;
    for (std::size_t i = 1; i < rig.left.size(); ++i)
        if ((rig.left[i - 1] < 0.0f) != (rig.left[i] < 0.0f))
            crossings.push_back ((static_cast<double> (i) - 1.0 + rig.left[i - 1] / (rig.left[i - 1] - rig.left[i])) / rate);
    ASSERT_GT (crossings.size(), 20u);
    for (double t : crossings)
    {
        // A sine crosses zero every half turn from phase 0, so the model's phase in half turns
        // must sit within 0.03 of an integer.
        const double halfTurns = 2.0 * phase (t);
        EXPECT_NEAR (halfTurns, std::round (halfTurns), 0.03) << "crossing at " << t << " s";
    }
    // The first half cycle runs near 173 Hz; around 0.1 s the sweep is within 5 % of 48 Hz.
    EXPECT_NEAR (0.5 / (crossings[1] - crossings[0]), 173.0, 25.0);
    std::size_t late = 0;
    // This finds the first crossing at or after 0.1 s; the gap to the next crossing is half a
    // period.
    while (crossings[late] < 0.1)
        ++late;
    EXPECT_NEAR (0.5 / (crossings[late + 1] - crossings[late]), 48.0, 0.05 * 48.0);
}

TEST (InstrumentSound, ThunderboxChokesOpenHatsIgnoresNoteOffsAndUnmappedNotes)
{
    InstrumentRig rig (61);
    auto& engine = rig.engine;
    // Counts sounding voices of one drum type. After note 46 one voice has type 3; note 42 or 44
    // must clear it and leave one type 2 voice.
    auto countType = [&] (int type) {
        int count = 0;
        for (int i = 0; i < veksuite::InstrumentEngine::voiceCount; ++i)
            count += engine.voice (i).sounding() && engine.voice (i).drumType == type ? 1 : 0;
        return count;
    };
    for (int closing : { 42, 44 })
    {
        engine.noteOn (46, 1.0f);
        rig.render (100);
        EXPECT_EQ (countType (3), 1);
        engine.noteOn (closing, 1.0f);
        EXPECT_EQ (countType (3), 0) << closing;
        EXPECT_EQ (countType (2), 1);
        // Clears every voice, so the second pass starts from nothing.
        engine.allNotesOff();
    }

    // None of these notes may start a sound, so the 4800 frames rendered afterwards must be
    // exactly zero.
    for (int note : { 54, 58, 34, 60 })
        engine.noteOn (note, 1.0f);
    const auto unmapped = rig.render (4800);
    for (std::size_t i = unmapped; i < rig.left.size(); ++i)
        ASSERT_EQ (rig.left[i], 0.0f);

    // A kick released at once rings until it frees itself after 15 x (Tail + 0.5) x Decay.
    engine.noteOn (36, 1.0f);
    engine.noteOff (36);
    const auto start = rig.render (10 * 48000);
    std::size_t lastSound = start;
    for (std::size_t i = start; i < rig.left.size(); ++i)
        if (rig.left[i] != 0.0f)
            lastSound = i;
    // Here Tail is 0.5 and Decay 0.6, so the kick stops after 15 x 1.0 x 0.6 = 9 s (432000
    // frames), within 2 frames, inside the 10 s rendered.
    EXPECT_NEAR (static_cast<double> (lastSound - start) / rate, 15.0 * (0.5 + 0.5) * 0.6, 2.0 / rate);
}

TEST (InstrumentSound, BronzeWithoutModulationPlaysPureSines)
{
    struct Case
    {
        float algorithm;
        std::vector<double> ratios; // of the sines that must sound, at equal levels
    };
    // Algorithm 0 must give one sine at f; algorithm 1 must give sines at f and 3 f at equal
    // level.
    for (const auto& c : { Case { 0.0f, { 1.0 } }, Case { 1.0f, { 1.0, 3.0 } } })
    {
        InstrumentRig rig (57);
        // Indices 2 to 4 at 0 remove all modulation, and sustain 1 holds the level steady across
        // the window.
        rig.set ("index2", 0).set ("index3", 0).set ("index4", 0).set ("algorithm", c.algorithm);
        rig.set ("ratio1", 1).set ("ratio3", 3).set ("sustain", 1);
        rig.engine.noteOn (57, 1.0f);
        const auto start = rig.render (4800 + 32768);
        // start is 0, so the window runs from frame 4800 to the last frame rendered.
        const auto spectrum = analysis::magnitudeSpectrum (rig.left, start + 4800, 32768);
        const double binWidth = rate / 32768.0, f = noteFrequency (57);

        std::vector<double> levels;
        for (double ratio : c.ratios)
            levels.push_back (std::abs (analysis::dftAt (rig.left, start + 4800, 32768, ratio * f, rate)));
        for (double level : levels)
            EXPECT_NEAR (decibels (level / levels[0]), 0.0, 0.05);

        double strongestElsewhere = 0.0;
        for (std::size_t k = 0; k < spectrum.size(); ++k)
        {
            bool nearTone = false;
            for (double ratio : c.ratios)
                nearTone = nearTone || std::abs (static_cast<double> (k) * binWidth - ratio * f) < 30.0 * binWidth; // beyond the window's leakage
            if (! nearTone)
                strongestElsewhere = std::max (strongestElsewhere, spectrum[k]);
        }
        // Every bin further than 30 bins from an expected tone must be more than 90 dB below the
        // first tone.
        EXPECT_LT (decibels (strongestElsewhere / levels[0]), -90.0) << "algorithm " << c.algorithm;
    }
}

TEST (InstrumentSound, BronzeRatioChangedDuringANoteRetunesIt)
{
    InstrumentRig rig (57);
    rig.set ("index2", 0).set ("index3", 0).set ("index4", 0).set ("sustain", 1);
    rig.engine.noteOn (57, 1.0f);
    rig.render (9600);
    rig.set ("ratio1", 2.0f);
    const auto start = rig.render (32768);
    EXPECT_NEAR (analysis::cents (analysis::measureFrequency (rig.left, start, 2.0 * noteFrequency (57), rate), 2.0 * noteFrequency (57)), 0.0, 1.0);
}

TEST (InstrumentSound, SkylineMipLevelsKeepEveryPartialBelowTheLimit)
{
    for (double sampleRate : { 44100.0, 48000.0 })
        for (int note : { 96, 105, 115, 124 })
        {
            InstrumentRig rig (58, sampleRate);
            // Open filter, no resonance and no scanning leave only the wavetable's own harmonics
            // in the spectrum.
            rig.set ("cutoff", 18000).set ("resonance", 0).set ("scandepth", 0).set ("sustain", 1);
            rig.engine.noteOn (note, 1.0f);
            const auto start = rig.render (4800 + 32768) + 4800;
            const auto spectrum = analysis::magnitudeSpectrum (rig.left, start, 32768);
            const double binWidth = sampleRate / 32768.0, f = std::min (noteFrequency (note), 0.44 * sampleRate);
            const double strongest = *std::max_element (spectrum.begin(), spectrum.end());

            // Everything above -80 dB is a harmonic below 0.45 x rate: nothing folded back.
            double highest = 0.0;
            for (std::size_t k = 0; k < spectrum.size(); ++k)
            {
                if (decibels (spectrum[k] / strongest) < -80.0)
                    continue;
                const double frequency = static_cast<double> (k) * binWidth;
                // Each bin within 80 dB of the peak is assigned to its nearest harmonic and must
                // lie within 30 bins of it, so any component off the harmonic series fails.
                const double harmonic = std::round (frequency / f);
                EXPECT_LT (std::abs (frequency - harmonic * f), 30.0 * binWidth) << "note " << note << ": component at " << frequency << " Hz";
                highest = std::max (highest, harmonic * f);
            }
            // Even the highest harmonic that sounds must stay below 0.45 x rate.
            EXPECT_LT (highest, 0.45 * sampleRate) << "note " << note;
            EXPECT_GT (highest, 0.2 * sampleRate) << "note " << note; // the two levels in use reach up to it
        }
}

TEST (InstrumentSound, SkylineLowNotesReadSixtyFourHarmonics)
{
    InstrumentRig rig (58);
    rig.set ("cutoff", 18000).set ("resonance", 0).set ("scandepth", 0).set ("sustain", 1).set ("table", 0).set ("position", 0);
    rig.engine.noteOn (24, 1.0f);
    const auto start = rig.render (4800 + 32768) + 4800;
    // Note 24 is about 32.7 Hz, so harmonic 64 (about 2.09 kHz) lies far below the rate limit.
    // Only the number of harmonics read can silence harmonics 65 to 70.
    const double f = noteFrequency (24);
    auto level = [&] (int harmonic) { return std::abs (analysis::dftAt (rig.left, start, 32768, harmonic * f, rate)); };
    const double fundamental = level (1);
    EXPECT_GT (decibels (level (64) / fundamental), -70.0);
    for (int harmonic = 65; harmonic <= 70; ++harmonic)
        EXPECT_LT (decibels (level (harmonic) / fundamental), -110.0) << harmonic;
}

TEST (InstrumentSound, ChapelDrawbarsReadTheirWheelsAtTheirGains)
{
    struct Case
    {
        const char* bar;
        int semitones; // above the note
        float level;
        double gain;
    };
    // level is the drawbar setting, and gain is the expected amplitude relative to the output
    // stage. For example, draw4 at 5 expects 10^-0.45 ≈ 0.355, and draw113 at 0.5 expects 0.5 x
    // 10^-1.125.
    const Case cases[] = {
        { "draw16", -12, 8, 1 },
        { "draw513", 7, 8, 1 },
        { "draw8", 0, 8, 1 },
        { "draw4", 12, 5, std::pow (10.0, -0.45) },
        { "draw223", 19, 8, 1 },
        { "draw2", 24, 8, 1 },
        { "draw135", 28, 1, std::pow (10.0, -1.05) },
        { "draw113", 31, 0.5f, 0.5 * std::pow (10.0, -1.125) },
        { "draw1", 36, 8, 1 },
    };
    // 0.23 x 0.35 x 10^(-9/20) x sqrt(0.5) ≈ 0.0202, the level of one bar at 8.
    const double outputStage = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);
    for (const auto& c : cases)
    {
        InstrumentRig rig (60);
        apply (rig, pureOrgan).set (c.bar, c.level);
        rig.engine.noteOn (48, 1.0f);
        const auto start = rig.render (4800 + 32768) + 4800;
        // Each bar is read at its own pitch, note 48 plus its offset; draw16, for example, is read
        // at note 36.
        const double level = std::abs (analysis::dftAt (rig.left, start, 32768, noteFrequency (48 + c.semitones), rate));
        EXPECT_NEAR (level, c.gain * outputStage, 1e-3 * c.gain * outputStage) << c.bar;
    }

    // With every bar at 0 the output must be exactly zero from the first frame.
    InstrumentRig silent (60);
    apply (silent, pureOrgan).engine.noteOn (48, 1.0f);
    silent.render (4800);
    for (float sample : silent.left)
        ASSERT_EQ (sample, 0.0f);
}

TEST (InstrumentSound, ChapelPercussionSwitchedBackOnHasDecayedWithTheNote)
{
    // The percussion harmonic (2 2/3 ft wheel) decays from the voice's start, exp (-t / 0.3 s),
    // whether or not it was switched on all the time.
    InstrumentRig rig (60);
    apply (rig, pureOrgan).set ("percdecay", 0.3f).set ("percharm", 3.0f).set ("percussion", 1.0f);
    // Percussion sounds for 0.25 s, is off for 0.25 s, then is switched on again. A decay that
    // restarted when switched on would read near full level, not exp(-0.543 / 0.3) ≈ 0.164 of it.
    rig.engine.noteOn (57, 1.0f);
    rig.render (12000);
    rig.set ("percussion", 0.0f).render (12000);
    rig.set ("percussion", 1.0f);
    const auto start = rig.render (4096);
    const double level = std::abs (analysis::dftAt (rig.left, start, 4096, noteFrequency (57 + 19), rate));
    // The window's mean of the decay around its centre, 0.5 s + 2048 frames.
    const double centre = (24000.0 + 2048.0) / rate;
    const double expected = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5) * std::exp (-centre / 0.3);
    EXPECT_NEAR (level, expected, 0.01 * expected);
}

TEST (InstrumentSound, ChapelOneFootOnNote127ReadsTheLastWheel)
{
    // Wheel 175 turns at 440 x 2^(94 / 12) Hz: it sounds only where 0.45 x rate lies above it.
    const double wheel175 = noteFrequency (163);
    for (double sampleRate : { 48000.0, 384000.0 })
    {
        InstrumentRig rig (60, sampleRate);
        apply (rig, pureOrgan).set ("draw1", 8).engine.noteOn (127, 1.0f);
        const auto start = rig.render (4800 + 32768) + 4800;
        const double level = std::abs (analysis::dftAt (rig.left, start, 32768, wheel175, sampleRate));
        const double expected = sampleRate > wheel175 / 0.45 ? 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5) : 0.0;
        EXPECT_NEAR (level, expected, 1e-3 * 0.23 * 0.35) << sampleRate;
    }
}

TEST (InstrumentSound, ChapelWheelsFollowTheirPhasesThroughMinutesAndABend)
{
    // The wheel a note reads, modelled apart: its phase summed frame by frame and wrapped, its
    // value the sine of that phase. A minute of playing with a bend halfway must leave the output
    // on the model, in phase and in level.
    InstrumentRig rig (60);
    apply (rig, pureOrgan).set ("draw8", 8).set ("attack", 0.001f).engine.noteOn (96, 1.0f);
    const double gain = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);
    // The model's phase in turns, accumulated in double and wrapped to [0, 1) after every frame.
    double phase = 0.0, worst = 0.0;
    for (int half = 0; half < 2; ++half)
    {
        // 300 blocks of 4800 frames make 30 s unbent, then 30 s bent by one semitone, which reads
        // note 97's frequency.
        const double bend = half == 0 ? 0.0 : 1.0;
        rig.engine.setPitchBend (static_cast<float> (bend));
        const double increment = noteFrequency (96 + bend) / rate;
        for (int block = 0; block < 300; ++block)
        {
            // Clearing keeps only the current block, so index i lines up with the model's running
            // phase.
            rig.left.clear();
            rig.right.clear();
            rig.render (4800);
            for (std::size_t i = 0; i < rig.left.size(); ++i)
            {
                // The first block is skipped so the attack is not counted; after it the envelope
                // holds 1.
                if (half + block > 0)
                    worst = std::max (worst, std::abs (rig.left[i] - gain * std::sin (6.283185307179586 * phase)));
                phase += increment;
                phase -= std::floor (phase);
            }
        }
    }
    EXPECT_LT (worst, 1e-6 * gain);
}

TEST (InstrumentSound, EveryWheelRotationKernelMatchesThePortableOneExactly)
{
    constexpr std::size_t count = 37; // not a multiple of any vector width
    struct Bank
    {
        std::vector<double> cosines, sines, stepCosines, stepSines, gains;
        std::vector<float> values;
    };
    // Start angles of 0.37 j and steps of 0.011 (j + 1) radians, with every third gain set to 0,
    // so zero-gain entries are exercised too.
    auto makeBank = [] {
        Bank bank;
        for (std::size_t j = 0; j < count; ++j)
        {
            const double angle = 0.37 * j, step = 0.011 * (j + 1);
            bank.cosines.push_back (std::cos (angle));
            bank.sines.push_back (std::sin (angle));
            bank.stepCosines.push_back (std::cos (step));
            bank.stepSines.push_back (std::sin (step));
            bank.gains.push_back (j % 3 == 0 ? 0.0 : 1.0);
        }
        bank.values.assign (count, 0.0f);
        return bank;
    };
    // Each kernel starts from a fresh bank and runs 1000 frames; the bank's final state is what
    // gets compared.
    auto run = [&] (veksuite::RotateKernel kernel) {
        Bank bank = makeBank();
        for (int frame = 0; frame < 1000; ++frame)
            kernel ({ bank.cosines.data(), bank.sines.data(), bank.stepCosines.data(), bank.stepSines.data(), bank.gains.data(), bank.values.data(), count });
        return bank;
    };
    // Kernel 0 is checked against the closed form. Every other kernel must then equal it bit for
    // bit in cosines, sines and values.
    const Bank reference = run (veksuite::rotateKernel (0));
    for (std::size_t j = 0; j < count; ++j) // 1000 turns of 0.011 (j + 1) radians from 0.37 j
        ASSERT_NEAR (reference.sines[j], std::sin (0.37 * j + 11.0 * (j + 1)), 1e-12) << j;
    for (int k = 1; k < veksuite::rotateKernelCount(); ++k)
    {
        const Bank other = run (veksuite::rotateKernel (k));
        EXPECT_EQ (other.cosines, reference.cosines) << k;
        EXPECT_EQ (other.sines, reference.sines) << k;
        EXPECT_EQ (other.values, reference.values) << k;
    }
}

TEST (InstrumentSound, SatinKeysWithTineZeroSoundsOnlyTheFundamental)
{
    // The upper modes sit at 2, 3.98 and 7.03 x f (no inharmonicity); the pickup's saturation
    // adds only odd harmonics, none of them on a mode.
    double modeLevels[2][3] = {};
    for (int withTine = 0; withTine < 2; ++withTine)
    {
        InstrumentRig rig (59);
        rig.set ("tine", withTine ? 0.45f : 0.0f).set ("inharmonic", 0).set ("tremdepth", 0);
        rig.engine.noteOn (60, 1.0f);
        rig.render (2400 + 32768);
        const double f = noteFrequency (60);
        const double fundamental = std::abs (analysis::dftAt (rig.left, 2400, 32768, f, rate));
        const double ratios[3] = { 2.0, 3.98, 7.03 };
        for (int mode = 0; mode < 3; ++mode)
            modeLevels[withTine][mode] = decibels (std::abs (analysis::dftAt (rig.left, 2400, 32768, ratios[mode] * f, rate)) / fundamental);
    }
    for (int mode = 0; mode < 3; ++mode)
    {
        // The second check proves the probed frequencies really carry the modes when the tine
        // sounds, so the first check's silence is meaningful.
        EXPECT_LT (modeLevels[0][mode], -100.0) << "mode " << mode + 1;
        EXPECT_GT (modeLevels[1][mode], -50.0) << "mode " << mode + 1;
    }
}

TEST (InstrumentSound, SatinKeysModesFollowTheirPhasesThroughTheStrikeAndAMinute)
{
    // Tone 0 silences modes 1 to 3, but mode 1 still drives the strike on the fundamental. Modelled
    // apart: both phases summed frame by frame and wrapped, then the design's formula with the
    // pickup at drive 0 and no tremolo; the envelope holds 1 once the attack is over.
    InstrumentRig rig (59);
    rig.set ("tone", 0.0f).set ("tine", 1.0f).set ("inharmonic", 0.0f).set ("tremdepth", 0.0f).set ("drive", 0.0f);
    rig.set ("attack", 0.001f).set ("decay", 12.0f).set ("sustain", 1.0f);
    rig.engine.noteOn (72, 1.0f);
    // Output -9 dB, the polyphonic 0.35 and this pan gain, with no 0.23 factor.
    const double frequency = noteFrequency (72), gain = 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt ((1.0 - 0.05) / 2.0);
    double phase0 = 0.0, phase1 = 0.0, worst = 0.0;
    long frame = 0;
    for (int block = 0; block < 600; ++block)
    {
        rig.left.clear();
        rig.render (4800);
        for (float sample : rig.left)
        {
            const double t = frame / rate;
            // The strike is mode 1's sine at 2 f, scaled by 2 and decaying as exp(-6 t). It is
            // added to the fundamental's phase before the tanh.
            const double strike = 2.0 * std::sin (6.283185307179586 * phase1) * std::exp (-6.0 * t);
            const double expected = gain * std::tanh (std::sin (6.283185307179586 * phase0 + strike) * std::exp (-t / 12.0));
            if (frame >= 480) // past the attack
                worst = std::max (worst, std::abs (sample - expected));
            // Both phases advance by ratio x f / rate and wrap to [0, 1), like the wheel model
            // above.
            for (auto [phase, ratio] : { std::pair<double*, double> { &phase0, 1.0 }, { &phase1, 2.0 } })
            {
                *phase += ratio * frequency / rate;
                *phase -= std::floor (*phase);
            }
            ++frame;
        }
    }
    EXPECT_LT (worst, 1e-6 * gain);
}

TEST (InstrumentSound, PolyBlepSawAliasesFarLessThanANaiveSaw)
{
    // A saw at note 100 (2637 Hz): what is not within a few bins of a harmonic has folded back.
    const double f = noteFrequency (100), dt = f / rate;
    std::vector<float> blep, naive;
    double phase = 0.0;
    for (int i = 0; i < 32768; ++i)
    {
        blep.push_back (static_cast<float> (veksuite::sawWave (phase, dt)));
        naive.push_back (static_cast<float> (2.0 * phase - 1.0));
        // One phase drives both saws, so the two differ only by the PolyBLEP correction.
        veksuite::advancePhase (phase, dt);
    }
    auto aliasedEnergy = [&] (const std::vector<float>& x) {
        const auto spectrum = analysis::magnitudeSpectrum (x, 0, 32768);
        const double binWidth = rate / 32768.0;
        double energy = 0.0;
        for (std::size_t k = 1; k < spectrum.size(); ++k)
        {
            const double frequency = static_cast<double> (k) * binWidth;
            // Bins more than 4 bins from the nearest harmonic count as folded back; bin 0 is
            // skipped.
            if (std::abs (frequency - std::round (frequency / f) * f) > 4.0 * binWidth)
                energy += spectrum[k] * spectrum[k];
        }
        return energy;
    };
    // The ratio of the two aliased energies in dB; the PolyBLEP saw must be more than 10 dB
    // cleaner.
    const double improvement = 10.0 * std::log10 (aliasedEnergy (naive) / aliasedEnergy (blep));
    std::printf ("PolyBLEP saw at %.0f Hz: aliased energy %.1f dB below the naive saw's\n", f, improvement);
    EXPECT_GT (improvement, 10.0);
}

TEST (InstrumentPrimitives, SineAndTanhMatchTheLibraryInDoublePrecision)
{
    // Over the arguments the instruments reach: the pickup's and drives' tanh up to +-60, the
    // operators' sines at any phase with offsets up to +-20 radians (index 8, feedback 2 and a
    // strike of 2).
    double worstSine = 0.0, worstTanh = 0.0;
    for (int i = 0; i <= 1000000; ++i)
    {
        // A fixed fractional step spreads turns over [0, 1), and a modular sequence spreads
        // offsets over ±20 radians, so a million cases cover both ranges.
        const double turns = std::fmod (i * 0.6180339887498949, 1.0), offset = -20.0 + 40.0 * ((i * 7919LL) % 1000003) / 1000003.0;
        worstSine = std::max (worstSine, std::abs (veksuite::sineOf (turns, offset) - std::sin (6.283185307179586 * turns + offset)));

        // y sweeps from -60 to 60 in a million steps.
        const double y = -60.0 + 120.0 * i / 1000000.0;
        worstTanh = std::max (worstTanh, std::abs (veksuite::saturate (y) - std::tanh (y)));
    }
    std::printf ("largest errors: sine %.2e, tanh %.2e\n", worstSine, worstTanh);
    EXPECT_LT (worstSine, 1e-11);
    EXPECT_LT (worstTanh, 1e-15);
    // Far outside the sweep, saturate must reach exactly ±1.
    EXPECT_EQ (veksuite::saturate (1000.0), 1.0);
    EXPECT_EQ (veksuite::saturate (-1000.0), -1.0);
}

TEST (InstrumentSound, LaneInstrumentsSoundTheSameOnEveryVectorUnit)
{
    // Bronze (with both of its algorithms blended) and Satin Keys, sixteen notes through attack,
    // decay and release, rendered on each unit this processor has: bit for bit the same.
    const auto widest = veksuite::laneUnit;
    std::vector<std::vector<float>> baseline;
    for (int unit = 0; unit <= static_cast<int> (widest); ++unit)
    {
        veksuite::laneUnit = static_cast<veksuite::LaneUnit> (unit);
        std::vector<std::vector<float>> outputs;
        for (int product : { 57, 59 })
        {
            InstrumentRig rig (product);
            if (product == 57)
                rig.set ("algorithm", 0.4f).set ("feedback", 1.5f);
            rig.set ("release", 0.02f);
            for (int i = 0; i < 16; ++i)
                rig.engine.noteOn (30 + 5 * i, 0.3f + 0.04f * i);
            rig.render (6000);
            // Every other note is released, so voices in different stages share the lanes.
            for (int i = 0; i < 16; i += 2)
                rig.engine.noteOff (30 + 5 * i);
            rig.render (3000);
            outputs.push_back (rig.left);
            outputs.push_back (rig.right);
        }
        // Unit 0's outputs are the baseline that every other unit must equal bit for bit.
        if (unit == 0)
            baseline = outputs;
        else
            for (std::size_t k = 0; k < outputs.size(); ++k)
                EXPECT_EQ (outputs[k], baseline[k]) << "unit " << unit << ", output " << k;
    }
    veksuite::laneUnit = widest;
    // Confirms the baseline really holds rendered frames, so the comparisons did not pass on empty
    // vectors.
    ASSERT_GT (baseline[0].size(), 0u);
}

TEST (InstrumentSound, LaneInstrumentsSoundTheSameOnceTheOtherVoicesHaveEnded)
{
    // The lanes run only up to the last sounding voice: once fifteen released voices have ended,
    // the note left in voice 0 must sound exactly as the same note played alone.
    for (int product : { 57, 59 })
    {
        InstrumentRig crowd (product), alone (product);
        // Both rigs get the same settings, so only the other voices differ between them.
        for (auto* rig : { &crowd, &alone })
            rig->set ("release", 0.02f).set ("sustain", 0.5f);
        for (int i = 0; i < 16; ++i)
            crowd.engine.noteOn (40 + 3 * i, 0.5f + 0.03f * i);
        alone.engine.noteOn (40, 0.5f);
        crowd.render (4000);
        alone.render (4000);
        for (int i = 1; i < 16; ++i)
            crowd.engine.noteOff (40 + 3 * i);
        crowd.render (6000);
        alone.render (6000);

        for (int i = 1; i < 16; ++i)
            EXPECT_FALSE (crowd.engine.voice (i).sounding()) << "product " << product << ", voice " << i;
        // The comparison starts at frame 7000, 3000 frames after the fifteen releases.
        const std::vector<float> crowdTail (crowd.left.begin() + 7000, crowd.left.end()), aloneTail (alone.left.begin() + 7000, alone.left.end());
        EXPECT_EQ (crowdTail, aloneTail) << "product " << product;
        // Requires an audible tail, so that two silent tails cannot pass as equal.
        EXPECT_GT (*std::max_element (aloneTail.begin(), aloneTail.end()), 1e-3f) << "product " << product;
    }
}
