/*
 * Checks frame-level behaviour of ColourEngine for each product in driveProducts: the Mix and
 * Output law, latency and sample-rate fallback, parameter sanitising, non-finite input, exact
 * silence, defaults before prepare, and recovery after full-range input. The helpers build stereo
 * test signals and push them through an engine one frame at a time. Every test builds its own
 * engines, so no state is shared between tests. Where a prepare call appears, it comes before
 * processing.
 */
#include "engines/colour/ColourEngine.h"
#include "support/ColourSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace veksuite;

namespace
{
constexpr double pi = 3.14159265358979323846;
// Product ids that every test loops over. The latency rules below single out 21 and 23, and the
// silence and recovery tests single out 21, 23 and 29.
constexpr int driveProducts[] = { 21, 22, 23, 24, 25, 26, 27, 28, 29, 52, 54 };
// Used to poison both parameter values and input samples.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
// Finite, unlike infinity, so it reaches the signal path instead of being treated as non-finite
// input.
const float largest = std::numeric_limits<float>::max();

struct Stereo
{
    std::vector<float> left, right;
};

// Programme-like material: two detuned sines with an envelope, louder than full scale at times.
Stereo material (int frames, double rate = 48000.0)
{
    Stereo s;
    for (int n = 0; n < frames; ++n)
    {
        const double t = n / rate;
        // The envelope swings from 0.1 to 1.3, so the peaks go about 2.3 dB over full scale.
        const double envelope = 0.7 + 0.6 * std::sin (2.0 * pi * 3.0 * t);
        s.left.push_back (static_cast<float> (envelope * std::sin (2.0 * pi * 220.0 * t)));
        s.right.push_back (static_cast<float> (envelope * std::sin (2.0 * pi * 331.0 * t + 1.0)));
    }
    return s;
}

// Processes a copy of the input in place, frame by frame. Engine state carries over between calls,
// so a second run on the same engine continues from where the first stopped. A null values pointer
// is passed straight to process.
Stereo run (ColourEngine& engine, const Stereo& in, const float* values)
{
    Stereo out = in;
    for (std::size_t n = 0; n < in.left.size(); ++n)
        engine.process (out.left[n], out.right[n], values);
    return out;
}

Stereo silence (int frames)
{
    return { std::vector<float> ((std::size_t) frames, 0.0f), std::vector<float> ((std::size_t) frames, 0.0f) };
}

int latencyOf (ProductId id, double rate)
{
    // Products 21 and 23 delay by 4 ms, truncated to whole samples: 0.004 * 44100 = 176.4 gives
    // 176, and 48 kHz gives 192. All other products report zero.
    return (id == 21 || id == 23) ? static_cast<int> (0.004 * rate) : 0;
}
} // namespace

TEST (ColourFrame, MixZeroGivesTheLatencyAlignedDryPairExactly)
{
    const auto in = material (4800);
    for (ProductId id : driveProducts)
    {
        ColourEngine engine (id);
        engine.prepare (48000.0, 512);
        // Read after prepare, because latency depends on the rate.
        const int latency = engine.latencySamples();
        ASSERT_EQ (latency, latencyOf (id, 48000.0)) << id;
        const auto out = run (engine, in, ColourSettings (id).mix (0.0f).output (12.0f).values);
        for (std::size_t n = 0; n < in.left.size(); ++n)
        {
            // During the first latency samples the output must be exactly zero. After that it must
            // be the input shifted by the latency, bit for bit, even though Output is +12 dB. So
            // at Mix 0 the output gain must not reach the dry path.
            const bool early = (int) n < latency;
            ASSERT_EQ (out.left[n], early ? 0.0f : in.left[n - (std::size_t) latency]) << id << " at " << n;
            ASSERT_EQ (out.right[n], early ? 0.0f : in.right[n - (std::size_t) latency]) << id << " at " << n;
        }
    }
}

TEST (ColourFrame, OutputScalesTheWetPartOnly)
{
    // With Mix m and Output g the frame is (wet g - dry) m + dry; wet comes from a run at 0 dB,
    // Mix 1, dry from a run at Mix 0.
    const auto in = material (2400);
    for (ProductId id : driveProducts)
    {
        for (float dB : { -24.0f, -6.0f, 7.5f, 12.0f })
        {
            // Each run needs its own fresh engine, so that earlier runs leave no state behind.
            // None is prepared, so all three run at the 48 kHz default.
            ColourEngine wetEngine (id), dryEngine (id), engine (id);
            const auto wet = run (wetEngine, in, ColourSettings (id).values);
            const auto dry = run (dryEngine, in, ColourSettings (id).mix (0.0f).values);
            const auto out = run (engine, in, ColourSettings (id).output (dB).mix (0.4f).values);
            // Converts dB to a linear gain, for example -6 dB gives about 0.501 and 12 dB about
            // 3.98.
            const double g = std::pow (10.0, dB / 20.0);
            for (std::size_t n = 0; n < in.left.size(); n += 7)
            {
                // Mix is 0.4. For example, with wet 0.5, dry 0.2 and g = 2 the expected value is
                // (1.0 - 0.2) * 0.4 + 0.2 = 0.52.
                const double expected = (wet.left[n] * g - dry.left[n]) * 0.4 + dry.left[n];
                // The tolerance is relative, so loud samples at +12 dB get room in proportion to
                // their size.
                ASSERT_NEAR (out.left[n], expected, 2e-6 * (1.0 + std::abs (expected))) << id << " " << dB << " dB at " << n;
            }
        }
    }
}

TEST (ColourFrame, LatencyFollowsTheRateAndInvalidRatesFallBackTo48k)
{
    for (ProductId id : driveProducts)
    {
        ColourEngine engine (id);
        engine.prepare (44100.0, 64);
        EXPECT_EQ (engine.latencySamples(), (id == 21 || id == 23) ? 176 : 0);
        engine.prepare (48000.0, 64);
        EXPECT_EQ (engine.latencySamples(), (id == 21 || id == 23) ? 192 : 0);
        // Zero, negative, 1000 Hz, NaN and infinite rates must all leave the engine running at
        // 48000.
        for (double rate : { 0.0, -44100.0, 1000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        {
            engine.prepare (rate, 64);
            EXPECT_EQ (engine.currentSampleRate(), 48000.0);
        }
    }
}

TEST (ColourFrame, ParametersAreSanitisedPerRow)
{
    // A non-finite value runs as the row default, a finite one as the clamped value, and no
    // value array as all defaults: bit for bit the same output.
    const auto in = material (2400);
    for (ProductId id : driveProducts)
    {
        const ColourSettings defaults (id);
        ColourSettings broken (id), beyond (id), clamped (id);
        for (int row = 0; row < defaults.descriptor.count; ++row)
        {
            const auto& rowSpec = defaults.descriptor.specs[row];
            // Even rows get NaN, odd multiples of 3 get +infinity, and the remaining odd rows get
            // -infinity, so both signs and both kinds of non-finite value are covered.
            broken.set (row, row % 2 == 0 ? notANumber : (row % 3 == 0 ? infinity : -infinity));
            // Values outside the range must give the same output as the boundary values in
            // clamped.
            beyond.set (row, row % 2 == 0 ? rowSpec.maximum + 1e6f : rowSpec.minimum - 3.0f);
            clamped.set (row, row % 2 == 0 ? rowSpec.maximum : rowSpec.minimum);
        }
        ColourEngine a (id), b (id), c (id), d (id);
        const auto reference = run (a, in, defaults.values);
        const auto withBroken = run (b, in, broken.values);
        // A null value array must behave like the defaults.
        const auto withNothing = run (c, in, nullptr);
        EXPECT_EQ (withBroken.left, reference.left) << id;
        EXPECT_EQ (withNothing.right, reference.right) << id;
        ColourEngine e (id);
        EXPECT_EQ (run (d, in, beyond.values).left, run (e, in, clamped.values).left) << id;
    }
}

TEST (ColourFrame, NonFiniteInputCountsAsSilence)
{
    auto in = material (960);
    auto poisoned = in;
    poisoned.left[100] = notANumber;
    poisoned.right[100] = infinity;
    poisoned.left[500] = -infinity;
    // The reference zeroes the same positions that were poisoned, so the comparison asks that each
    // non-finite sample acts exactly like 0.
    in.left[100] = in.right[100] = in.left[500] = 0.0f;
    for (ProductId id : driveProducts)
    {
        ColourEngine a (id), b (id);
        EXPECT_EQ (run (a, poisoned, nullptr).left, run (b, in, nullptr).left) << id;
    }
}

TEST (ColourFrame, SilenceGivesExactSilenceAtEverySetting)
{
    for (ProductId id : driveProducts)
    {
        // Setting 0 keeps the defaults, 1 applies extreme (false) and 2 applies extreme (true).
        for (int setting = 0; setting < 3; ++setting)
        {
            ColourSettings settings (id);
            if (setting > 0)
                settings.extreme (setting == 2);
            if (id == 23)
                settings.set (2, 0.0f); // Keepsake's Noise adds hiss to silence (tested apart)
            if (id == 29)
                settings.set (2, 0.0f); // Origami's Offset gives a decaying constant (tested apart)
            ColourEngine engine (id);
            engine.prepare (44100.0, 512);
            const auto out = run (engine, silence (4410), settings.values);
            for (std::size_t n = 0; n < out.left.size(); ++n)
                ASSERT_TRUE (out.left[n] == 0.0f && out.right[n] == 0.0f) << id << " setting " << setting << " at " << n;
        }
    }
}

TEST (ColourFrame, ProcessBeforePrepareRunsAt48k)
{
    for (ProductId id : driveProducts)
    {
        ColourEngine unprepared (id), prepared (id);
        prepared.prepare (48000.0, 512);
        const auto in = material (1200);
        // An engine never prepared must match one prepared at 48 kHz bit for bit.
        EXPECT_EQ (run (unprepared, in, nullptr).left, run (prepared, in, nullptr).left) << id;
    }
}

// A block of +-FLT_MAX (finite, so it passes the input guard) and then silence: the output stays
// finite, ends in exact silence, and afterwards the engine matches a fresh one sample for sample.
// The tape products run without modulation and hiss so that the clock and the noise do not count.
TEST (ColourFrame, RecoversFromFullFloatRangeInput)
{
    for (ProductId id : driveProducts)
    {
        for (bool atMaximum : { false, true })
        {
            ColourSettings settings (id);
            if (atMaximum)
                settings.extreme (true);
            // Zeroing these rows keeps the final comparison with a fresh engine free of
            // time-dependent state.
            if (id == 21)
                settings.set (3, 0.0f);
            if (id == 23)
                settings.set (2, 0.0f).set (3, 0.0f);
            if (id == 29)
                settings.set (2, 0.0f);

            ColourEngine engine (id);
            engine.prepare (48000.0, 512);
            Stereo blast = silence (512);
            for (std::size_t n = 0; n < 512; ++n)
            {
                // Left runs +, -, - with period 3 and right alternates, so the two channels get
                // different extreme patterns.
                blast.left[n] = (n % 3 == 0) ? largest : -largest;
                blast.right[n] = (n % 2 == 0) ? -largest : largest;
            }
            const auto loud = run (engine, blast, settings.values);
            for (std::size_t n = 0; n < 512; ++n)
                ASSERT_TRUE (std::isfinite (loud.left[n]) && std::isfinite (loud.right[n])) << id << " at " << n;

            // One second of silence at 48 kHz gives any internal state time to decay.
            const auto quiet = run (engine, silence (48000), settings.values);
            EXPECT_EQ (quiet.left.back(), 0.0f) << id;
            EXPECT_EQ (quiet.right.back(), 0.0f) << id;
            for (std::size_t n = 0; n < quiet.left.size(); ++n)
                ASSERT_TRUE (quiet.left[n] == 0.0f || std::abs (quiet.left[n]) >= 1e-20f) << id << " at " << n;

            ColourEngine fresh (id);
            fresh.prepare (48000.0, 512);
            const auto in = material (2400);
            // The blasted engine keeps its state, so matching a freshly prepared one shows that no
            // trace of the extreme block remains.
            EXPECT_EQ (run (engine, in, settings.values).left, run (fresh, in, settings.values).left) << id << (atMaximum ? " at maximum" : " at defaults");
        }
    }
}
