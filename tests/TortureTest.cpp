#include "plugin/EngineFactory.h"
#include "support/TestSignals.h"

#include "catalogue/ProductDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

// Every ProductId through its family engine, as a hostile host and user would drive it: input that
// is not a number, infinite, denormal or at full scale; parameters at their extremes, swept on every
// frame and sent as garbage; one block at the largest finite level; rates from 44.1 to 192 kHz;
// processing before prepare. The output must stay finite and bounded, come back to exact silence,
// and the product must behave as a fresh instance again afterwards.
namespace
{
using veksuite::ProductId;

constexpr double rate = 48000.0;
constexpr float bound = 1000.0f; // +60 dB: far beyond any designed gain, well short of a blow-up
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

bool isInstrument (ProductId id) { return veksuite::familyOf (id) == veksuite::EngineFamily::Instrument; }

struct Parameters
{
    explicit Parameters (ProductId id) : descriptor (veksuite::buildDescriptor (id)) { setDefaults(); }

    const veksuite::ParameterSpec& row (int i) const { return descriptor.specs[i]; }

    void setDefaults()
    {
        for (int i = 0; i < descriptor.count; ++i)
            values[(std::size_t) i] = row (i).defaultValue;
    }

    // The defaults, with the generators that make sound from silence (a noise floor, a DC offset) off.
    void setQuiet()
    {
        setDefaults();
        for (int i = 0; i < descriptor.count; ++i)
            if (std::strcmp (row (i).id, "noise") == 0 || std::strcmp (row (i).id, "offset") == 0)
                values[(std::size_t) i] = std::clamp (0.0f, row (i).minimum, row (i).maximum);
    }

    void setAll (bool maximum)
    {
        for (int i = 0; i < descriptor.count; ++i)
            values[(std::size_t) i] = maximum ? row (i).maximum : row (i).minimum;
    }

    // Every row to a random value in its range; one in fifty to something no host should send.
    void randomise (std::mt19937& random)
    {
        static constexpr float garbage[] = { nan, inf, -inf, 1.0e30f, -1.0e30f, FLT_MAX };
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < descriptor.count; ++i)
        {
            if (random() % 50 == 0)
                values[(std::size_t) i] = garbage[random() % std::size (garbage)];
            else
                values[(std::size_t) i] = row (i).minimum + unit (random) * (row (i).maximum - row (i).minimum);
        }
    }

    veksuite::ProductDescriptor descriptor;
    std::array<float, veksuite::maxParameters> values {};
};

// Runs the engine and keeps what the checks need: the largest output, and whether any output was
// not finite or denormal.
struct Runner
{
    Runner (ProductId id, double sampleRate) : product (id), engine (createEngine (id)), parameters (id)
    {
        engine->prepare (sampleRate, 512);
    }

    void frame (float left, float right)
    {
        engine->process (left, right, parameters.values.data());
        for (const float sample : { left, right })
        {
            if (! std::isfinite (sample))
                ++nonFinite;
            else if (std::fpclassify (sample) == FP_SUBNORMAL)
                ++denormal;
            else
                peak = std::max (peak, std::abs (sample));
        }
        lastLeft = left, lastRight = right;
    }

    // Plays a few notes so that instruments have something to sound while the rest is tortured.
    void playNotes (std::mt19937& random)
    {
        if (! isInstrument (product))
            return;
        for (int note = 0; note < 4; ++note)
            engine->noteOn (24 + (int) (random() % 90), 0.2f + 0.8f * (float) (random() % 100) / 100.0f);
    }

    // Silence with quiet settings until 0.5 s of exact zeros has come out; returns the number of
    // frames that took, or -1 when the output never settled within the limit.
    std::int64_t settle (double sampleRate, double limitSeconds = 120.0)
    {
        denormal = 0; // denormal input may pass through; the tail must not make its own
        engine->allNotesOff();
        parameters.setQuiet();
        const auto needed = (std::int64_t) (0.5 * sampleRate);
        std::int64_t zeros = 0;
        for (std::int64_t i = 0; i < (std::int64_t) (limitSeconds * sampleRate); ++i)
        {
            frame (0.0f, 0.0f);
            zeros = (lastLeft == 0.0f && lastRight == 0.0f) ? zeros + 1 : 0;
            if (zeros == needed)
                return i + 1;
        }
        return -1;
    }

    void silence (std::int64_t frames)
    {
        engine->allNotesOff();
        parameters.setQuiet();
        for (std::int64_t i = 0; i < frames; ++i)
            frame (0.0f, 0.0f);
    }

    ProductId product;
    std::unique_ptr<Engine> engine;
    Parameters parameters;
    float peak = 0.0f, lastLeft = 0.0f, lastRight = 0.0f;
    int nonFinite = 0, denormal = 0;
};

std::string productName (const ::testing::TestParamInfo<int>& info)
{
    return "product" + std::to_string (info.param);
}

class Torture : public ::testing::TestWithParam<int>
{
};

TEST_P (Torture, HostileInputAndSettingsStayFiniteBoundedAndEndInSilence)
{
    const auto id = GetParam();
    Runner runner (id, rate);
    std::mt19937 random ((unsigned) id + 1u);
    std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);
    const int segment = (int) (0.25 * rate);

    // Each stage of settings meets each kind of input.
    enum Settings { defaults, allMinimum, allMaximum, sweptEveryFrame };
    for (const auto settings : { defaults, allMinimum, allMaximum, sweptEveryFrame })
    {
        if (settings == defaults) runner.parameters.setDefaults();
        if (settings == allMinimum) runner.parameters.setAll (false);
        if (settings == allMaximum) runner.parameters.setAll (true);

        const std::function<StereoFrame (int)> inputs[] = {
            [] (int) { return StereoFrame { nan, -nan }; },
            [] (int i) { return StereoFrame { i % 2 ? inf : -inf, inf }; },
            [] (int) { return StereoFrame { 1.0e-40f, -1.0e-40f }; },
            [] (int i) { return StereoFrame { (i / 40) % 2 ? 1.0f : -1.0f, (i / 55) % 2 ? 1.0f : -1.0f }; },
            [&] (int) { return StereoFrame { fullScale (random), fullScale (random) }; },
        };
        for (const auto& input : inputs)
        {
            runner.playNotes (random);
            runner.engine->setPitchBend ((float) (random() % 97) - 48.0f);
            for (int i = 0; i < segment; ++i)
            {
                if (settings == sweptEveryFrame)
                    runner.parameters.randomise (random);
                const auto frame = input (i);
                runner.frame (frame.left, frame.right);
            }
        }
    }
    runner.engine->setPitchBend (0.0f);

    EXPECT_EQ (runner.nonFinite, 0);
    EXPECT_LT (runner.peak, bound);
    RecordProperty ("largestPeak", std::to_string (runner.peak));

    const auto settled = runner.settle (rate);
    EXPECT_GE (settled, 0) << "the output never returned to exact silence";
    RecordProperty ("secondsToSilence", std::to_string ((double) settled / rate));
    EXPECT_EQ (runner.denormal, 0);
}

// One block at the largest finite level (a 600 Hz square, which the input guard lets through),
// then silence: the output must come back to exact silence, and after thirty seconds the product
// must sound as a fresh instance that heard silence instead.
TEST_P (Torture, LargestFiniteBlockLeavesNoTrace)
{
    const auto id = GetParam();
    Runner shocked (id, rate), fresh (id, rate);

    const int period = (int) (rate / 600.0);
    for (int i = 0; i < 512; ++i)
    {
        const float level = (i % period) < period / 2 ? FLT_MAX : -FLT_MAX;
        shocked.frame (level, level);
        fresh.frame (0.0f, 0.0f);
    }
    shocked.nonFinite = 0; // the block itself may overflow the output; what follows may not
    const auto settled = shocked.settle (rate);
    ASSERT_GE (settled, 0) << "no exact silence after the block";
    // Thirty seconds of silence in all, as a user stops and starts again. A detector that heard the
    // block releases from the largest float, which takes some seconds; then nothing may be left.
    const auto rest = std::max<std::int64_t> (0, (std::int64_t) (30.0 * rate) - settled);
    shocked.silence (rest);
    // The fresh instance hears as much silence, frame for frame, so counters and phases agree.
    fresh.silence (settled + rest);

    shocked.parameters.setDefaults();
    fresh.parameters.setDefaults();
    Programme programme (rate, 3);
    std::mt19937 random (7);
    shocked.playNotes (random);
    random.seed (7);
    fresh.playNotes (random);
    float largestDifference = 0.0f, largest = 0.0f;
    for (int i = 0; i < (int) rate; ++i)
    {
        const auto frame = programme.next();
        shocked.frame (frame.left, frame.right);
        fresh.frame (frame.left, frame.right);
        largestDifference = std::max ({ largestDifference, std::abs (shocked.lastLeft - fresh.lastLeft), std::abs (shocked.lastRight - fresh.lastRight) });
        largest = std::max ({ largest, std::abs (fresh.lastLeft), std::abs (fresh.lastRight) });
    }
    EXPECT_EQ (shocked.nonFinite, 0);
    EXPECT_LE (largestDifference, 1.0e-3f * std::max (largest, 1.0f)) << "the block left a trace in the engine's state";
}

// Rates from 44.1 to 192 kHz with every parameter moving, and processing before prepare.
TEST_P (Torture, EveryRateAndProcessingBeforePrepare)
{
    const auto id = GetParam();
    {
        auto engine = createEngine (id);
        Parameters parameters (id);
        Programme programme (rate, 5);
        int nonFinite = 0;
        engine->noteOn (60, 1.0f);
        for (int i = 0; i < 4096; ++i)
        {
            auto frame = programme.next();
            engine->process (frame.left, frame.right, parameters.values.data());
            nonFinite += ! std::isfinite (frame.left) || ! std::isfinite (frame.right);
        }
        EXPECT_EQ (nonFinite, 0) << "before prepare";
    }

    for (const double sampleRate : { 44100.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        Runner runner (id, sampleRate);
        Programme programme (sampleRate, 11);
        std::mt19937 random (3);
        runner.playNotes (random);
        for (int i = 0; i < (int) (0.1 * sampleRate); ++i)
        {
            runner.parameters.randomise (random);
            const auto frame = programme.next();
            runner.frame (frame.left, frame.right);
        }
        EXPECT_EQ (runner.nonFinite, 0) << sampleRate << " Hz";
        EXPECT_LT (runner.peak, bound) << sampleRate << " Hz";
        EXPECT_GE (runner.settle (sampleRate), 0) << sampleRate << " Hz: no exact silence";
        EXPECT_EQ (runner.denormal, 0) << sampleRate << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryProduct, Torture, ::testing::Range (0, 63), productName);

} // namespace
