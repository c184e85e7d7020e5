#include "support/TimeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

// The four echoes measured from impulses, sines and noise at 48 kHz: echo times, the decay per
// repeat, Relay's clock-limited filter, saturation at full feedback, Crosswind's crossing and
// Lattice's taps.
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int haloLoop = 36, relay = 37, crosswind = 38, lattice = 39;

veksuite::TimeEngine prepared (int product)
{
    veksuite::TimeEngine engine (product);
    engine.prepare (rate, 512);
    return engine;
}

// One echo at `ms` with no feedback and the whole wet signal; Halo Loop without wow.
TimeSettings singleEcho (int product, float ms)
{
    TimeSettings s (product);
    s.set ("mix", 1.0f);
    switch (product)
    {
        case haloLoop: s.set ("time", ms).set ("feedback", 0.0f).set ("age", 0.0f).set ("wow", 1.0f); break;
        case relay: s.set ("time", ms).set ("feedback", 0.0f).set ("colour", 0.0f).set ("noise", 0.0f); break;
        case crosswind: s.set ("timeL", ms).set ("timeR", ms).set ("feedback", 0.0f); break;
        default:
            s.set ("time1", ms).set ("gain1", 1.0f).set ("pan1", 0.0f).set ("feedback", 0.0f);
            for (const char* gain : { "gain2", "gain3", "gain4" })
                s.set (gain, 0.0f);
    }
    return s;
}

// Sum of x over [from, to): an echo's area, which neither the damping low-pass (unity gain at
// DC) nor the interpolated read changes.
double area (const std::vector<float>& x, int from, int to)
{
    return std::accumulate (x.begin() + from, x.begin() + to, 0.0);
}
} // namespace

struct EchoTimeCase
{
    int product;
    float ms;
};

class EchoTimes : public ::testing::TestWithParam<EchoTimeCase>
{
};

// The first sample an impulse reaches lies within one sample before the designed delay
// (time x 48 samples; the interpolated read starts one frame early for fractional delays).
TEST_P (EchoTimes, ImpulseReturnsAfterTheDesignedDelay)
{
    const auto [product, ms] = GetParam();
    auto engine = prepared (product);
    const double designed = ms * 0.001 * rate;
    const auto out = render (engine, singleEcho (product, ms), static_cast<int> (designed) + 600, impulse (0.01f, 0.01f));

    const int first = firstAbove (out.left, 0.0f);
    EXPECT_LE (first, designed + 1e-6);
    EXPECT_GT (first, designed - 1.0 - 1e-6);
    EXPECT_EQ (firstAbove (out.right, 0.0f), first);

    // The whole impulse comes back once: 0.01 through tanh (Halo Loop, Relay) or halved by
    // Lattice's normaliser and split by its centre pan.
    const double expected = product == lattice ? 0.01 / 2.0 * std::sqrt (0.5)
                          : product == crosswind ? 0.01
                                                 : std::tanh (0.01);
    EXPECT_NEAR (area (out.left, 0, (int) out.left.size()), expected, 1e-7);
}

const EchoTimeCase echoTimeCases[] = {
    { haloLoop, 10.0f }, { haloLoop, 100.0f }, { haloLoop, 333.3f }, { haloLoop, 1800.0f },
    { relay, 10.0f }, { relay, 47.77f }, { relay, 1000.0f }, { relay, 1500.0f },
    { crosswind, 1.0f }, { crosswind, 250.01f }, { crosswind, 2000.0f },
    { lattice, 1.0f }, { lattice, 600.5f }, { lattice, 2000.0f },
};
INSTANTIATE_TEST_SUITE_P (Echoes, EchoTimes, ::testing::ValuesIn (echoTimeCases));

// Every repeat keeps `feedback` of the previous one's area (small signals: tanh is linear there).
TEST (EchoFeedback, EachRepeatKeepsTheFeedbackFraction)
{
    for (int product : { haloLoop, relay, crosswind })
        for (float feedback : { 0.5f, 0.95f })
        {
            auto settings = singleEcho (product, 100.0f).set ("feedback", feedback);
            if (product == crosswind)
                settings.set ("crossfeed", 0.0f);
            auto engine = prepared (product);
            const int period = 4800;
            const auto out = render (engine, settings, 6 * period, impulse (1e-3f, 1e-3f));
            for (int repeat = 1; repeat < 5; ++repeat)
            {
                const double ratio = area (out.left, (repeat + 1) * period - 100, (repeat + 2) * period - 100)
                                   / area (out.left, repeat * period - 100, (repeat + 1) * period - 100);
                EXPECT_NEAR (ratio, feedback, 1e-4) << "product " << product << " repeat " << repeat;
            }
        }
}

// Relay's filter cutoff is min (Tone, (0.45 - 0.3 colour) x clock) with the clock 1024 stages over
// the delay time, between 1000 Hz and the sample rate. Measured as the steady gain of a small sine
// on the echo, against a one-pole low-pass of that cutoff.
struct RelayCutoffCase
{
    float timeMs, tone;
    double cutoff; // derived by hand from the clock
};

class RelayCutoff : public ::testing::TestWithParam<RelayCutoffCase>
{
};

TEST_P (RelayCutoff, SteadySineGainIsThatOfTheClockLimitedLowPass)
{
    const auto c = GetParam();
    const auto settings = singleEcho (relay, c.timeMs).set ("tone", c.tone);
    const double k = 1.0 - std::exp (-2.0 * pi * c.cutoff / rate);
    for (double frequency : { 300.0, 1000.0, 3000.0 })
    {
        auto engine = prepared (relay);
        const int settle = static_cast<int> (c.timeMs * 48.0) + 4800;
        const auto out = render (engine, settings, settle + 4800, sine (frequency, rate, 0.01f));
        const double expected = std::abs (k / (1.0 - (1.0 - k) * std::polar (1.0, -2.0 * pi * frequency / rate)));
        EXPECT_NEAR (amplitudeAt (out.left, settle, 4800, frequency, rate) / 0.01, expected, 2e-4 + 1e-3 * expected)
            << c.timeMs << " ms, " << frequency << " Hz";
    }
}

const RelayCutoffCase relayCutoffCases[] = {
    { 1000.0f, 12000.0f, 0.45 * 1024.0 },   // clock 1024 Hz
    { 1500.0f, 12000.0f, 0.45 * 1000.0 },   // 682.7 Hz raised to the 1000 Hz floor
    { 100.0f, 4500.0f, 4500.0 },            // clock 10240 Hz: 4608 Hz, above Tone
    { 10.0f, 12000.0f, 12000.0 },           // clock capped at 48000 Hz
};
INSTANTIATE_TEST_SUITE_P (Clocks, RelayCutoff, ::testing::ValuesIn (relayCutoffCases));

// At 10 ms the clock runs at the sample rate, so the held pair is each frame's own read: full
// Clock colour only moves the cutoff, which Tone holds below either limit.
TEST (RelayClock, AtTheSampleRateTheHeldPairIsTheRead)
{
    auto plain = prepared (relay), coloured = prepared (relay);
    const auto base = singleEcho (relay, 10.0f).set ("tone", 3000.0f).set ("feedback", 0.6f);
    auto colourFull = base;
    colourFull.set ("colour", 1.0f);
    const auto a = render (plain, base, 4000, sine (700.0, rate));
    const auto b = render (coloured, colourFull, 4000, sine (700.0, rate));
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// At feedback 0.95 a loud sustained input saturates: Halo Loop's tape holds at most 1 / (3 age + 1)
// and Relay's line at most 1, so neither wet signal can pass those bounds.
TEST (EchoSaturation, FullFeedbackWithLoudInputStaysWithinTheTanhBound)
{
    struct Case
    {
        int product;
        float age, bound;
    };
    for (const auto c : { Case { haloLoop, 1.0f, 0.25f }, Case { haloLoop, 0.0f, 1.0f }, Case { relay, 0.0f, 1.0f } })
    {
        auto settings = singleEcho (c.product, 50.0f).set ("feedback", 0.95f);
        if (c.product == haloLoop)
            settings.set ("age", c.age).set ("tone", 16000.0f);
        else
            settings.set ("noise", 0.01f).set ("tone", 12000.0f);
        auto engine = prepared (c.product);
        const auto out = render (engine, settings, 96000, [] (int n) {
            const float x = (n % 37) < 18 ? 4.0f : -4.0f;
            return std::array<float, 2> { x, -x };
        });
        float peak = 0.0f;
        for (std::size_t n = 48000; n < out.left.size(); ++n)
            peak = std::max ({ peak, std::abs (out.left[n]), std::abs (out.right[n]) });
        EXPECT_LE (peak, c.bound * 1.0001f) << c.product;
        EXPECT_GT (peak, 0.5f * c.bound) << c.product;
    }
}

// Crossfeed 1 sends each line's repeat to the other side: an impulse on the left returns on the
// left after Time L, then on the right after Time L + Time R, halved by the feedback, and so on.
// With Crossfeed 0 the right channel never hears it.
TEST (CrosswindCrossfeed, FullCrossfeedPingPongsAndNoneKeepsTheSidesApart)
{
    const auto settings = [] (float cross) {
        return singleEcho (crosswind, 100.0f).set ("timeR", 150.0f).set ("feedback", 0.5f).set ("crossfeed", cross).set ("damping", 18000.0f);
    };
    auto pingPong = prepared (crosswind);
    const auto out = render (pingPong, settings (1.0f), 30000, impulse (1e-3f, 0.0f));
    EXPECT_EQ (firstAbove (out.left, 0.0f), 4800);
    EXPECT_EQ (firstAbove (out.right, 0.0f), 12000);
    EXPECT_EQ (firstAbove (out.left, 0.0f, 4900), 16800);
    EXPECT_EQ (firstAbove (out.right, 0.0f, 12100), 24000);
    EXPECT_NEAR (area (out.left, 4800, 4900), 1e-3, 1e-9);
    EXPECT_NEAR (area (out.right, 12000, 16800), 0.5e-3, 1e-7);
    EXPECT_NEAR (area (out.left, 16800, 24000), 0.25e-3, 1e-7);

    auto apart = prepared (crosswind);
    const auto separate = render (apart, settings (0.0f), 30000, impulse (1e-3f, 0.0f));
    EXPECT_EQ (firstAbove (separate.right, 0.0f), -1);
    EXPECT_EQ (firstAbove (separate.left, 0.0f, 4900), 9600);
}

// Each tap returns the mono input x gain / (1 + sum of |gains|), split sqrt ((1 - pan) / 2) to the
// left and sqrt ((1 + pan) / 2) to the right.
struct LatticeCase
{
    float gain[4], pan[4];
    float left[4], right[4]; // by hand
};

class LatticeTaps : public ::testing::TestWithParam<LatticeCase>
{
};

TEST_P (LatticeTaps, EachTapHasItsGainAndEqualPowerPan)
{
    const auto c = GetParam();
    TimeSettings settings (lattice);
    settings.set ("mix", 1.0f).set ("feedback", 0.0f);
    const char* rows[4][3] = { { "time1", "gain1", "pan1" }, { "time2", "gain2", "pan2" }, { "time3", "gain3", "pan3" }, { "time4", "gain4", "pan4" } };
    for (int tap = 0; tap < 4; ++tap)
        settings.set (rows[tap][0], 10.0f * (tap + 1)).set (rows[tap][1], c.gain[tap]).set (rows[tap][2], c.pan[tap]);

    auto engine = prepared (lattice);
    const auto out = render (engine, settings, 2400, impulse (0.6f, 0.2f)); // mono input 0.4
    for (int tap = 0; tap < 4; ++tap)
    {
        EXPECT_NEAR (out.left[(std::size_t) (480 * (tap + 1))], 0.4f * c.left[tap], 1e-6) << "tap " << tap;
        EXPECT_NEAR (out.right[(std::size_t) (480 * (tap + 1))], 0.4f * c.right[tap], 1e-6) << "tap " << tap;
    }
    double elsewhere = 0.0;
    for (std::size_t n = 0; n < out.left.size(); ++n)
        if (n % 480 != 0 || n == 0)
            elsewhere += std::abs (out.left[n]) + std::abs (out.right[n]);
    EXPECT_EQ (elsewhere, 0.0);
}

const LatticeCase latticeCases[] = {
    // Silence: N = 1 and every tap 0.
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    // One tap of gain 1 is halved (N = 2); pan -1 is all left, pan 1 all right.
    { { 1, 0, 0, 0 }, { -1, 0, 0, 0 }, { 0.5f, 0, 0, 0 }, { 0, 0, 0, 0 } },
    { { 0, -1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, -0.5f, 0, 0 } },
    // The defaults: N = 2.8; pans -0.8, 0.8, -0.3, 0.3 give sqrt 0.9 = 0.948683, sqrt 0.1 = 0.316228,
    // sqrt 0.65 = 0.806226, sqrt 0.35 = 0.591608.
    { { 0.7f, 0.5f, 0.35f, 0.25f }, { -0.8f, 0.8f, -0.3f, 0.3f },
      { 0.25f * 0.948683f, 0.5f / 2.8f * 0.316228f, 0.125f * 0.806226f, 0.25f / 2.8f * 0.591608f },
      { 0.25f * 0.316228f, 0.5f / 2.8f * 0.948683f, 0.125f * 0.591608f, 0.25f / 2.8f * 0.806226f } },
};
INSTANTIATE_TEST_SUITE_P (Taps, LatticeTaps, ::testing::ValuesIn (latticeCases));

// Halo Loop's heads wander by D = 2 x age x wow ms at 0.37 Hz: a steady 1 kHz tone comes back
// with its frequency swinging by 1000 x 2 pi x 0.37 x D / 1000 Hz.
TEST (HaloLoopWow, FrequencySwingMatchesTheWowDepth)
{
    for (float age : { 0.5f, 1.0f })
    {
        const auto settings = singleEcho (haloLoop, 100.0f).set ("age", age).set ("wow", 1.0f);
        auto engine = prepared (haloLoop);
        const auto out = render (engine, settings, 4 * 48000, sine (1000.0, rate, 0.01f));
        const auto f = instantaneousFrequency (out.left, 9600, rate);
        double lowest = 1e9, highest = 0.0;
        for (const auto& [t, hz] : f)
            lowest = std::min (lowest, hz), highest = std::max (highest, hz);
        const double swing = 1000.0 * 2.0 * pi * 0.37 * 2.0 * age * 0.001;
        EXPECT_NEAR ((highest - lowest) / 2.0, swing, 0.03 * swing) << "age " << age;
        EXPECT_NEAR ((highest + lowest) / 2.0, 1000.0, 0.05);
    }
}

// Halo Loop against a direct model of its loop, written from the formulas: each frame the LFO
// advances, both heads read (linear interpolation, p = write index - d), the reads are damped, and
// tanh ((damped x feedback + input) x A) / A goes onto the tape at once. Age, Wow and Tone move
// every frame, so the heads wander and the drive changes from frame to frame; Time 10 ms at
// 8 kHz puts the heads as close to the write as they ever come (64 samples). The engine has run
// loud before it is prepared again, which must leave nothing behind.
TEST (HaloLoopModel, MatchesADirectModelWithMovingHeadsAndDrive)
{
    struct Case
    {
        double rate;
        float timeMs;
    };
    for (const auto c : { Case { 48000.0, 10.0f }, Case { 8000.0, 10.0f }, Case { 44100.0, 1800.0f } })
    {
        veksuite::TimeEngine engine (haloLoop);
        engine.prepare (c.rate, 512);
        render (engine, TimeSettings (haloLoop).set ("time", c.timeMs), 2000, [] (int) { return std::array<float, 2> { 0.9f, -0.9f }; });
        engine.prepare (c.rate, 512);
        const int size = static_cast<int> (2.2 * c.rate) + 256;
        std::vector<float> tape[2] = { std::vector<float> ((std::size_t) size), std::vector<float> ((std::size_t) size) };
        int write = 0;
        float state[2] = {};
        double phase = 0.0;
        const auto read = [&] (const std::vector<float>& line, double d) {
            double p = write - std::clamp (d, 1.0, size - 2.0);
            if (p < 0.0)
                p += size;
            const int i = static_cast<int> (std::floor (p));
            const float a = line[(std::size_t) i], b = line[(std::size_t) ((i + 1) % size)];
            return a + static_cast<float> (p - i) * (b - a);
        };

        TimeSettings settings (haloLoop);
        settings.set ("time", c.timeMs).set ("feedback", 0.9f).set ("width", 1.0f).set ("mix", 1.0f);
        const int frames = static_cast<int> (c.timeMs * 0.001 * c.rate) * 6 + 4000;
        double largestError = 0.0;
        for (int n = 0; n < frames; ++n)
        {
            const float age = 0.5f + 0.5f * static_cast<float> (std::sin (n * 0.0007)), wow = 0.5f + 0.5f * static_cast<float> (std::cos (n * 0.0011));
            const float tone = 3000.0f + 2000.0f * static_cast<float> (std::sin (n * 0.0003));
            settings.set ("age", age).set ("wow", wow).set ("tone", tone);
            const float input[2] = { 0.8f * static_cast<float> (std::sin (n * 0.05)), n % 50 < 25 ? 0.3f : -0.3f };

            phase += static_cast<double> (0.37f) / c.rate; // the engine takes LFO rates as floats
            phase -= std::floor (phase);
            const double depth = 2.0 * age * wow;
            const double ms[2] = { c.timeMs + depth * std::sin (2.0 * pi * phase), c.timeMs + depth * std::sin (2.0 * pi * (phase + 0.11)) };
            const float k = static_cast<float> (1.0 - std::exp (-2.0 * pi * std::min (0.45 * c.rate, static_cast<double> (tone)) / c.rate));
            const float drive = 3.0f * age + 1.0f;
            float expected[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                expected[ch] = read (tape[ch], std::max (1.0, ms[ch] * 0.001 * c.rate));
                state[ch] += (expected[ch] - state[ch]) * k;
                if (std::abs (state[ch]) < 1e-25f)
                    state[ch] = 0.0f;
                tape[ch][(std::size_t) write] = std::tanh ((state[ch] * 0.9f + input[ch]) * drive) / drive;
            }
            write = (write + 1) % size;

            float left = input[0], right = input[1];
            engine.process (left, right, settings.data());
            largestError = std::max ({ largestError, std::abs (left - (double) expected[0]), std::abs (right - (double) expected[1]) });
        }
        EXPECT_LT (largestError, 1e-6) << c.rate << " Hz, " << c.timeMs << " ms";
    }
}
