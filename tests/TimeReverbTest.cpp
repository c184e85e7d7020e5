#include "engines/time/TimeEngine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

using namespace veksuite;

namespace
{
constexpr ProductId cloister = 31, tinsmith = 32, coilbox = 33, parlour = 34, cathedral = 35, aurora = 40;
constexpr ProductId reverbs[] = { cloister, tinsmith, coilbox, parlour, cathedral, aurora };

// A product's parameter values by row id, starting from the defaults.
struct Values
{
    explicit Values (ProductId id) : descriptor (buildTimeDescriptor (id))
    {
        for (int row = 0; row < descriptor.count; ++row)
            values[row] = descriptor.specs[row].defaultValue;
    }

    // Sets the row if the product has it.
    Values& set (const char* id, float value)
    {
        for (int row = 0; row < descriptor.count; ++row)
            if (std::strcmp (descriptor.specs[row].id, id) == 0)
                values[row] = value;
        return *this;
    }

    Values& allAtMaximum()
    {
        for (int row = 0; row < descriptor.count; ++row)
            values[row] = descriptor.specs[row].maximum;
        return *this;
    }

    ProductDescriptor descriptor;
    float values[maxParameters] = {};
};

// Fully wet, the brightest damping and no pre-delay: the settings the decay is measured with.
Values wetAndOpen (ProductId id)
{
    return Values (id).set ("mix", 1.0f).set ("damping", 18000.0f).set ("tone", 12000.0f).set ("predelay", 0.0f);
}

struct Run
{
    std::vector<float> left, right;
};

// Runs an engine over `frames` frames of input given by signal(i), keeping the output.
template <typename Signal>
Run run (TimeEngine& engine, const Values& values, int frames, Signal&& signal)
{
    Run out;
    for (int i = 0; i < frames; ++i)
    {
        const StereoFrame in = signal (i);
        float left = in.left, right = in.right;
        engine.process (left, right, values.values);
        out.left.push_back (left);
        out.right.push_back (right);
    }
    return out;
}

// RT60 of the tail after a 50 ms burst of noise low-passed at 1 kHz (below the damping, so the
// measurement sees the loop gains): Schroeder's backward-integrated energy decay curve, a
// straight line fitted between -5 and -35 dB and extended to -60 dB.
double measureRt60 (ProductId id, const Values& values, double rate, double decaySeconds)
{
    TimeEngine engine (id);
    engine.prepare (rate, 512);
    Programme noise (rate, 17);
    const float a = dampingCoefficient (1000.0, rate);
    float lowLeft = 0.0f, lowRight = 0.0f;
    run (engine, values, static_cast<int> (0.05 * rate), [&] (int) {
        return StereoFrame { damp (lowLeft, noise.noise(), a), damp (lowRight, noise.noise(), a) };
    });

    const auto tail = run (engine, values, static_cast<int> ((decaySeconds + 0.3) * rate), [] (int) { return StereoFrame { 0.0f, 0.0f }; });
    std::vector<double> remaining (tail.left.size() + 1, 0.0);
    for (std::size_t i = tail.left.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + static_cast<double> (tail.left[i]) * tail.left[i] + static_cast<double> (tail.right[i]) * tail.right[i];

    double n = 0, sumT = 0, sumDb = 0, sumTT = 0, sumTDb = 0;
    for (std::size_t i = 0; i < tail.left.size(); i += 4)
    {
        const double db = 10.0 * std::log10 (remaining[i] / remaining[0]);
        if (db > -5.0 || db < -35.0)
            continue;
        const double t = static_cast<double> (i) / rate;
        n += 1, sumT += t, sumDb += db, sumTT += t * t, sumTDb += t * db;
    }
    const double slope = (n * sumTDb - sumT * sumDb) / (n * sumTT - sumT * sumT); // dB per second
    return -60.0 / slope;
}

// All-passes inside a loop lengthen it, at low frequencies by up to (1 + g) / (1 - g) times their
// delay; at coefficient 0 they are plain delays, and the decay is measured there. Tinsmith's loop
// is then 79 + 23 + 93 + 29 ms against the 79 + 93 + 2 x 29 ms its gains are computed for
// (RT60 = 0.974 x Decay); Coilbox's first waveguide at Tension 0.5 is 31 ms plus 2.42 ms of
// all-pass delay against 31 ms (1.078 x Decay). Aurora's shimmer feedback takes energy out of the
// loop, so its Decay is a decay time with the shimmer off.
Values decayMeasurementSettings (ProductId id, float decay)
{
    return wetAndOpen (id).set ("decay", decay).set ("diffusion", id == tinsmith ? 0.0f : 0.65f).set ("dispersion", 0.0f).set ("tension", 0.5f).set ("feedback", 0.0f);
}

double expectedRt60 (ProductId id, double decay)
{
    if (id == tinsmith)
        return decay * 224.0 / 230.0;
    if (id == coilbox)
        return decay * 33.42 / 31.0;
    return decay;
}

std::string nameOf (const ::testing::TestParamInfo<ProductId>& info)
{
    return buildTimeDescriptor (info.param).name;
}

class Reverb : public ::testing::TestWithParam<ProductId>
{
};

TEST_P (Reverb, TailFallsBy60DbInTheDecayTime)
{
    const ProductId id = GetParam();
    // A 0.3 s decay is a couple of discrete echoes in Tinsmith's 224 ms loop, not a slope to fit.
    std::vector<float> decays = { 1.0f, 2.5f, 6.0f, 12.0f };
    if (id != tinsmith)
        decays.insert (decays.begin(), 0.3f);
    for (const float decay : decays)
    {
        const double rt60 = measureRt60 (id, decayMeasurementSettings (id, decay), 48000.0, decay);
        EXPECT_NEAR (rt60 / decay, 1.0, 0.1) << "Decay " << decay << " s measured " << rt60 << " s";
        EXPECT_NEAR (rt60 / expectedRt60 (id, decay), 1.0, 0.1) << "Decay " << decay << " s measured " << rt60 << " s";
        RecordProperty ("rt60_" + std::to_string (decay), std::to_string (rt60));
    }
}

TEST_P (Reverb, DecayTimeIsTheSameAtEveryRate)
{
    const ProductId id = GetParam();
    const double at48k = measureRt60 (id, decayMeasurementSettings (id, 2.5f), 48000.0, 2.5);
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const double rt60 = measureRt60 (id, decayMeasurementSettings (id, 2.5f), rate, 2.5);
        EXPECT_NEAR (rt60 / 2.5, 1.0, 0.1) << rate << " Hz";
        EXPECT_NEAR (rt60 / at48k, 1.0, 0.1) << rate << " Hz against 48 kHz";
        RecordProperty ("rt60_at_" + std::to_string ((int) rate), std::to_string (rt60));
    }
}

TEST_P (Reverb, MixZeroReturnsTheInputExactlyAndANonFiniteMixIsTheDefault)
{
    const ProductId id = GetParam();
    TimeEngine dryOnly (id), nanMix (id), defaultMix (id);
    for (auto* engine : { &dryOnly, &nanMix, &defaultMix })
        engine->prepare (48000.0, 512);
    const auto dryValues = Values (id).set ("mix", 0.0f), nanValues = Values (id).set ("mix", std::numeric_limits<float>::quiet_NaN());
    const Values defaults (id);
    Programme programme (48000.0, 5);
    for (int i = 0; i < 48000; ++i)
    {
        const auto in = programme.next();
        float l0 = in.left, r0 = in.right, l1 = in.left, r1 = in.right, l2 = in.left, r2 = in.right;
        dryOnly.process (l0, r0, dryValues.values);
        nanMix.process (l1, r1, nanValues.values);
        defaultMix.process (l2, r2, defaults.values);
        ASSERT_EQ (l0, in.left) << i;
        ASSERT_EQ (r0, in.right) << i;
        ASSERT_EQ (l1, l2) << i;
        ASSERT_EQ (r1, r2) << i;
    }
}

TEST_P (Reverb, WidthZeroIsMonoAndWidthTwoDoublesTheSide)
{
    const ProductId id = GetParam();
    const auto settings = [id] (float width) { return Values (id).set ("mix", 1.0f).set ("width", width); };
    TimeEngine mono (id), normal (id), wide (id);
    for (auto* engine : { &mono, &normal, &wide })
        engine->prepare (48000.0, 512);
    Programme programme (48000.0, 9);
    double sideEnergy = 0.0;
    for (int i = 0; i < 24000; ++i)
    {
        const auto in = programme.next();
        float l0 = in.left, r0 = in.right, l1 = in.left, r1 = in.right, l2 = in.left, r2 = in.right;
        mono.process (l0, r0, settings (0.0f).values);
        normal.process (l1, r1, settings (1.0f).values);
        wide.process (l2, r2, settings (2.0f).values);
        // Mix 1 still adds and removes the dry sample: equal to within its rounding.
        ASSERT_NEAR (l0, r0, 2e-7f) << i;
        ASSERT_NEAR (l0, (l1 + r1) / 2.0f, 1e-6f) << i;
        ASSERT_NEAR (l2 + r2, l1 + r1, 1e-6f) << i;
        ASSERT_NEAR (l2 - r2, 2.0f * (l1 - r1), 1e-6f) << i;
        sideEnergy += static_cast<double> (l1 - r1) * (l1 - r1);
    }
    EXPECT_GT (sideEnergy, 1.0); // the reverb has a side signal to scale
}

TEST_P (Reverb, OutOfRangeAndNonFiniteParametersActAsClampedOrDefaultValues)
{
    const ProductId id = GetParam();
    const auto& descriptor = buildTimeDescriptor (id);
    Programme programme (48000.0, 21);
    std::vector<StereoFrame> material;
    for (int i = 0; i < 9600; ++i)
        material.push_back (programme.next());

    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        struct Case
        {
            float sent, meant;
        };
        const Case cases[] = {
            { std::numeric_limits<float>::quiet_NaN(), rowSpec.defaultValue },
            { -std::numeric_limits<float>::infinity(), rowSpec.defaultValue },
            { 1.0e30f, rowSpec.maximum },
            { -1.0e30f, rowSpec.minimum },
        };
        for (const auto& c : cases)
        {
            Values sent (id), meant (id);
            sent.values[row] = c.sent;
            meant.values[row] = c.meant;
            TimeEngine a (id), b (id);
            a.prepare (48000.0, 512);
            b.prepare (48000.0, 512);
            const auto outA = run (a, sent, (int) material.size(), [&] (int i) { return material[(std::size_t) i]; });
            const auto outB = run (b, meant, (int) material.size(), [&] (int i) { return material[(std::size_t) i]; });
            ASSERT_EQ (outA.left, outB.left) << rowSpec.id << " sent " << c.sent;
            ASSERT_EQ (outA.right, outB.right) << rowSpec.id << " sent " << c.sent;
        }
    }
}

// Every row at its maximum (longest decay, largest size, strongest feedback and drive) under 30 s
// of full-scale noise, then silence: the output stays finite and bounded, and the tail ends in
// exact zeros without a denormal on the way. (At Diffusion or Dispersion 0.8 and more, Tinsmith's
// and Coilbox's slowest modes decay about 2.5 times slower than Decay: about 250 s to silence.)
TEST_P (Reverb, MaximumSettingsUnderFullScaleNoiseStayBoundedAndEndInSilence)
{
    const ProductId id = GetParam();
    const double rate = 48000.0;
    TimeEngine engine (id);
    engine.prepare (rate, 512);
    const auto values = Values (id).allAtMaximum();
    Programme noise (rate, 3);
    float peak = 0.0f;
    for (int i = 0; i < (int) (30.0 * rate); ++i)
    {
        float left = noise.noise(), right = noise.noise();
        engine.process (left, right, values.values);
        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << i;
        peak = std::max ({ peak, std::abs (left), std::abs (right) });
    }
    EXPECT_LT (peak, 50.0f);

    int subnormals = 0;
    std::int64_t zeroRun = 0, frame = 0;
    const auto limit = (std::int64_t) (400.0 * rate), needed = (std::int64_t) (0.5 * rate);
    for (; frame < limit && zeroRun < needed; ++frame)
    {
        float left = 0.0f, right = 0.0f;
        engine.process (left, right, values.values);
        subnormals += (std::fpclassify (left) == FP_SUBNORMAL) + (std::fpclassify (right) == FP_SUBNORMAL);
        zeroRun = (left == 0.0f && right == 0.0f) ? zeroRun + 1 : 0;
    }
    EXPECT_EQ (zeroRun, needed) << "no exact silence within 400 s";
    EXPECT_EQ (subnormals, 0);
    const double silentAfter = (double) (frame - needed) / rate;
    RecordProperty ("peak", std::to_string (peak));
    RecordProperty ("secondsToSilence", std::to_string (silentAfter));
    std::cout << "[ figures  ] " << buildTimeDescriptor (id).name << ": peak " << peak << ", exact silence " << silentAfter << " s after the noise\n";
}

INSTANTIATE_TEST_SUITE_P (Time, Reverb, ::testing::ValuesIn (reverbs), nameOf);

// The first wet sample, for an impulse at frame 0, arrives after the shortest path through the
// network plus the pre-delay P = max (1, ms x 0.001 x rate) samples (none below 0.001 ms).
TEST (ReverbPreDelay, DelaysTheFirstWetSampleBySetPreDelay)
{
    struct Product
    {
        ProductId id;
        int shortestPath; // samples at 48 kHz, size 1, no modulation
    };
    const Product products[] = {
        { cloister, 1104 },  // tank line 0, 23 ms
        { tinsmith, 1872 },  // the 39 ms tap of the right half's line into the left output
        { parlour, 528 },    // late tank line 0, 11 ms (early taps off)
        { cathedral, 1968 }, // comb 0, 41 ms
    };
    struct Delay
    {
        float ms;
        int samples;
    };
    const Delay delays[] = { { 0.0f, 0 }, { 0.0005f, 0 }, { 0.001f, 1 }, { 100.0f, 4800 } };
    for (const auto& product : products)
        for (const auto& delay : delays)
        {
            TimeEngine engine (product.id);
            engine.prepare (48000.0, 512);
            const auto values = Values (product.id).set ("mix", 1.0f).set ("predelay", delay.ms).set ("modulation", 0.0f).set ("earlylate", 1.0f);
            const auto out = run (engine, values, 8000, [] (int i) { return StereoFrame { i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f }; });
            int first = -1;
            for (int i = 0; i < 8000 && first < 0; ++i)
                if (std::max (std::abs (out.left[(std::size_t) i]), std::abs (out.right[(std::size_t) i])) > 1e-6f)
                    first = i;
            EXPECT_EQ (first, product.shortestPath + delay.samples) << product.id << " with " << delay.ms << " ms";
        }
}

// Parlour's early taps alone (Early / Late 0), for an impulse in the left channel: the left output
// takes the three even taps of the left line (3.1, 12.5, 21.9 ms; 0.24, 0.19, 0.14), the right
// output the three odd taps of the left line, 1.7 ms later (9.5, 18.9, 28.3 ms; 0.215, 0.165, 0.115).
TEST (Parlour, EarlyTapsSitAtTheirTimesWithTheirGains)
{
    for (const float predelay : { 0.0f, 100.0f })
    {
        TimeEngine engine (parlour);
        engine.prepare (48000.0, 512);
        const auto values = Values (parlour).set ("mix", 1.0f).set ("earlylate", 0.0f).set ("predelay", predelay).set ("size", 1.0f);
        const auto out = run (engine, values, 12000, [] (int i) { return StereoFrame { i == 0 ? 1.0f : 0.0f, 0.0f }; });
        const int shift = predelay > 0.0f ? 4800 : 0;
        double sumLeft = 0.0, sumRight = 0.0;
        int firstLeft = -1, lastLeft = -1, firstRight = -1, lastRight = -1;
        for (int i = 0; i < 12000; ++i)
        {
            const float l = out.left[(std::size_t) i], r = out.right[(std::size_t) i];
            sumLeft += l, sumRight += r;
            if (l != 0.0f) (firstLeft < 0 ? firstLeft : lastLeft) = i, lastLeft = i;
            if (r != 0.0f) (firstRight < 0 ? firstRight : lastRight) = i, lastRight = i;
        }
        EXPECT_NEAR (sumLeft, 0.24 + 0.19 + 0.14, 1e-5);
        EXPECT_NEAR (sumRight, 0.215 + 0.165 + 0.115, 1e-5);
        EXPECT_EQ (firstLeft, 148 + shift);  // 3.1 ms = 148.8 samples, shared by frames 148 and 149
        EXPECT_EQ (lastLeft, 1052 + shift);  // 21.9 ms = 1051.2 samples
        EXPECT_EQ (firstRight, 456 + shift); // 9.5 ms, a whole number of samples
        EXPECT_EQ (lastRight, 1359 + shift); // 28.3 ms = 1358.4 samples
    }
}

// With Shift 12 and Shimmer feedback 0, Aurora's loop is Cloister's with diffusion 0.65 and no
// pre-delay, sample for sample.
TEST (Aurora, WithoutShimmerIsCloister)
{
    TimeEngine shimmer (aurora), chamber (cloister);
    shimmer.prepare (44100.0, 512);
    chamber.prepare (44100.0, 512);
    const auto auroraValues = Values (aurora).set ("shift", 12.0f).set ("feedback", 0.0f).set ("decay", 3.0f).set ("damping", 5000.0f).set ("size", 1.3f).set ("width", 0.8f).set ("mix", 0.7f);
    const auto cloisterValues = Values (cloister).set ("size", 1.3f).set ("decay", 3.0f).set ("predelay", 0.0f).set ("damping", 5000.0f).set ("diffusion", 0.65f).set ("width", 0.8f).set ("mix", 0.7f);
    Programme programme (44100.0, 8);
    for (int i = 0; i < 88200; ++i)
    {
        const auto in = programme.next();
        float l0 = in.left, r0 = in.right, l1 = in.left, r1 = in.right;
        shimmer.process (l0, r0, auroraValues.values);
        chamber.process (l1, r1, cloisterValues.values);
        ASSERT_EQ (l0, l1) << i;
        ASSERT_EQ (r0, r1) << i;
    }
}

// The shimmer shifter moves what it feeds back by the Shift interval: after a 500 Hz tone, the
// tail holds 1000 Hz (Shift +12) or 250 Hz (Shift -12) far above what an unshifted loop (Shift 0)
// leaves there.
TEST (Aurora, ShimmerFeedsBackTheShiftedPitch)
{
    const auto tailEnergyAt = [] (float shift, double frequency) {
        TimeEngine engine (aurora);
        engine.prepare (48000.0, 512);
        const auto values = Values (aurora).set ("shift", shift).set ("feedback", 0.6f).set ("decay", 6.0f).set ("damping", 18000.0f).set ("mix", 1.0f);
        run (engine, values, 24000, [] (int i) {
            const float tone = 0.5f * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * 500.0 * i / 48000.0));
            return StereoFrame { tone, tone };
        });
        const auto tail = run (engine, values, 48000, [] (int) { return StereoFrame { 0.0f, 0.0f }; });
        double re = 0.0, im = 0.0; // one DFT bin over the tail
        for (std::size_t i = 0; i < tail.left.size(); ++i)
        {
            const double phase = 2.0 * 3.14159265358979323846 * frequency * static_cast<double> (i) / 48000.0;
            re += tail.left[i] * std::cos (phase);
            im -= tail.left[i] * std::sin (phase);
        }
        return re * re + im * im;
    };
    EXPECT_GT (tailEnergyAt (12.0f, 1000.0), 100.0 * tailEnergyAt (0.0f, 1000.0));
    EXPECT_GT (tailEnergyAt (-12.0f, 250.0), 100.0 * tailEnergyAt (0.0f, 250.0));
}

// With Drive 1 the tanh in Coilbox's loops sees small values: a quiet impulse's response scales
// with its amplitude to within tanh's cubic term.
TEST (Coilbox, DriveOneKeepsSmallSignalsLinear)
{
    const auto response = [] (float amplitude) {
        TimeEngine engine (coilbox);
        engine.prepare (48000.0, 512);
        const auto values = Values (coilbox).set ("mix", 1.0f).set ("drive", 1.0f);
        return run (engine, values, 24000, [amplitude] (int i) { return StereoFrame { i == 0 ? amplitude : 0.0f, i == 0 ? amplitude : 0.0f }; });
    };
    const auto quiet = response (0.001f), twice = response (0.002f);
    double energy = 0.0, error = 0.0;
    for (std::size_t i = 0; i < quiet.left.size(); ++i)
    {
        energy += static_cast<double> (twice.left[i]) * twice.left[i];
        const double difference = twice.left[i] - 2.0 * quiet.left[i];
        error += difference * difference;
    }
    EXPECT_GT (energy, 1e-8);
    EXPECT_LT (error / energy, 1e-9);
}

} // namespace
