#include "engines/dynamics/Lanes.h"
#include "engines/time/CycleSine.h"
#include "engines/time/DelayLine.h"
#include "engines/time/PowerOfTwo.h"
#include "engines/time/TimeEngine.h"
#include "engines/time/TimeFrame.h"
#include "engines/time/TimeMath.h"
#include "engines/time/TimePrimitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

using namespace veksuite;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

bool subnormal (float value)
{
    return std::fpclassify (value) == FP_SUBNORMAL;
}

// Position of a float on the line of all floats, so that neighbours differ by 1 (-0 and +0 meet).
std::int64_t floatPosition (float value)
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits < 0 ? -static_cast<std::int64_t> (bits & 0x7fffffff) : bits;
}

std::int64_t ulpsApart (float a, float b)
{
    return std::abs (floatPosition (a) - floatPosition (b));
}
} // namespace

TEST (TimeDelayLine, ReadsTheSampleWrittenDelayFramesEarlierAndInterpolates)
{
    DelayLine line;
    line.allocate (64);
    // After writing 0, 1, ..., 99 the sample d frames old is 100 - d.
    for (int i = 0; i < 100; ++i)
        line.write (static_cast<float> (i));

    struct Case
    {
        double delay;
        float expected;
    };
    const Case cases[] = {
        { 1.0, 99.0f },
        { 17.0, 83.0f },
        { 2.25, 97.75f },  // a quarter of the way from 98 to 97
        { 0.0, 99.0f },    // a request of 0 reads the sample one frame old
        { -5.0, 99.0f },
        { 62.0, 38.0f },   // the longest read, length - 2
        { 1.0e9, 38.0f },  // clamped to it
        { 40.5, 59.5f },   // across the wrap of the ring
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.read (c.delay), c.expected) << "delay " << c.delay;
}

// A tap's whole part is the delay rounded up and its weight what that adds, for whole delays
// (weight 0, not the next sample with weight 1), halves on either side of an even number, delays
// a hair off a whole number and delays past 2^20 samples.
TEST (TimeDelayLine, TapRoundsTheDelayUp)
{
    DelayLine line;
    line.allocate (1 << 22);
    struct Case
    {
        double delay;
        int back;
        float fraction;
    };
    const double hair = std::ldexp (1.0, -30);
    const Case cases[] = {
        { 17.0, 17, 0.0f },         { 40.5, 41, 0.5f },       { 41.5, 42, 0.5f },
        { 17.0 + hair, 18, static_cast<float> (1.0 - hair) }, { 17.0 - hair, 17, static_cast<float> (hair) },
        { 1.0, 1, 0.0f },           { 1.25, 2, 0.75f },       { 1048576.75, 1048577, 0.25f },
        { 3000000.0, 3000000, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto tap = line.tapAt (c.delay);
        EXPECT_EQ (tap.back, c.back) << "delay " << c.delay;
        EXPECT_EQ (tap.fraction, c.fraction) << "delay " << c.delay;
    }
}

TEST (TimeDelayLine, AllPassHasTheAllPassImpulseResponseAndEmptiesToExactZero)
{
    // v = read - g x, store x + g v: for an impulse, -g at 0, then (1 - g^2) g^(n-1) at n x d.
    const float g = 0.7f;
    const int d = 5;
    DelayLine line;
    line.allocate (32);
    std::vector<float> response;
    for (int i = 0; i < 4000; ++i)
        response.push_back (line.allPass (i == 0 ? 1.0f : 0.0f, d, g));

    EXPECT_FLOAT_EQ (response[0], -0.7f);
    for (int n = 1; n <= 6; ++n)
    {
        EXPECT_NEAR (response[(std::size_t) (n * d)], (1.0 - 0.49) * std::pow (0.7, n - 1), 1e-6) << n;
        for (int between = 1; between < d; ++between)
            EXPECT_EQ (response[(std::size_t) (n * d - between)], 0.0f);
    }
    double energy = 0.0;
    for (float v : response)
        energy += static_cast<double> (v) * v;
    EXPECT_NEAR (energy, 1.0, 1e-5); // lossless

    // Unflushed, g x (smallest subnormal) rounds back to itself for g > 0.5 and the line would
    // never be silent; the flush ends the tail in exact zeros.
    int subnormals = 0;
    for (float v : response)
        subnormals += subnormal (v);
    EXPECT_EQ (subnormals, 0);
    EXPECT_EQ (response.back(), 0.0f);
    for (int delay = 1; delay < 30; ++delay)
        EXPECT_EQ (line.read (delay), 0.0f);
}

TEST (TimePrimitives, DampingLowPassCoefficientStepAndFlush)
{
    struct Case
    {
        double cutoff, rate, expected; // 1 - exp (-2 pi min (0.45 fs, f) / fs), by hand
    };
    const Case cases[] = {
        { 1000.0, 48000.0, 0.1226942 },
        { 6500.0, 44100.0, 0.6039018 },
        { 30000.0, 48000.0, 0.9408355 }, // held at 0.45 x 48000
    };
    for (const auto& c : cases)
        EXPECT_NEAR (dampingCoefficient (c.cutoff, c.rate), c.expected, 1e-6) << c.cutoff;

    // A unit step: after n steps the state is 1 - (1 - a)^n.
    const float a = dampingCoefficient (1000.0, 48000.0);
    float state = 0.0f;
    for (int n = 1; n <= 50; ++n)
        damp (state, 1.0f, a);
    EXPECT_NEAR (state, 1.0 - std::pow (1.0 - 0.1226942, 50), 1e-5);

    // From 1, silence reaches 1e-25 after a few hundred steps and then exactly 0.
    int steps = 0;
    while (state != 0.0f && steps < 10000)
    {
        damp (state, 0.0f, a);
        ASSERT_TRUE (state == 0.0f || std::fabs (state) >= 1e-25f);
        ++steps;
    }
    EXPECT_EQ (state, 0.0f);
    EXPECT_NEAR (steps, std::log (1e-25) / std::log (1.0 - 0.1226942), 2.0);
}

TEST (TimePrimitives, DecayGainLfoPhaseAndWidth)
{
    // 12 s over a 23 ms line: 10^(-3 x 0.023 / 12).
    EXPECT_NEAR (decayGain (0.023 * 48000.0, 12.0, 48000.0), 0.98684740, 1e-8);
    EXPECT_NEAR (decayGain (0.023 * 96000.0, 12.0, 96000.0), 0.98684740, 1e-8);
    EXPECT_NEAR (decayGain (4800.0, 0.5, 48000.0), 0.25118864, 1e-8); // 100 ms of a 0.5 s decay: -12 dB
    EXPECT_EQ (decayGain (1.0, 12.0, 48000.0), 0.9995);              // the cap

    double phase = 0.0;
    for (int second = 1; second <= 12; ++second)
    {
        for (int i = 0; i < 48000; ++i)
        {
            advancePhase (phase, 0.19, 48000.0);
            ASSERT_TRUE (phase >= 0.0 && phase < 1.0);
        }
        const double expected = 0.19 * second - std::floor (0.19 * second);
        EXPECT_NEAR (phase, expected, 1e-9) << second << " s";
    }

    struct Case
    {
        float width, expectedLeft, expectedRight;
    };
    // L = 0.75, R = 0.25: mid 0.5, side 0.25.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.5f },
        { 1.0f, 0.75f, 0.25f },
        { 2.0f, 1.0f, 0.0f },
        { 0.5f, 0.625f, 0.375f },
    };
    for (const auto& c : cases)
    {
        const auto out = widened ({ 0.75f, 0.25f }, c.width);
        EXPECT_EQ (out.left, c.expectedLeft) << c.width;
        EXPECT_EQ (out.right, c.expectedRight) << c.width;
    }
}

// The frame's change check compares rows in overlapping groups of four: every row of every count
// must be seen, bit changes that compare equal as floats (-0 for 0, another NaN) included, and
// rows past the count never.
TEST (TimeEngineFrame, ChangeCheckSeesEveryRowAndNothingPastTheCount)
{
    const float replacements[] = { 0.25f, -0.0f, -notANumber };
    for (int count = 1; count <= 16; ++count)
    {
        std::vector<float> previous (17, 0.0f), raw (17, 0.0f);
        previous[(std::size_t) count] = 1.0f; // a difference just past the rows
        EXPECT_FALSE (rowsDiffer (raw.data(), previous.data(), count)) << count;
        for (int row = 0; row < count; ++row)
            for (float replacement : replacements)
            {
                auto changed = raw;
                changed[(std::size_t) row] = replacement;
                EXPECT_TRUE (rowsDiffer (changed.data(), previous.data(), count)) << count << " " << row;
            }
    }
}

TEST (TimeEngineFrame, LeavesTheFrameUntouchedBeforePrepareAndOutsideTheFamily)
{
    TimeEngine unprepared (31);
    float left = notANumber, right = 0.25f;
    unprepared.process (left, right, nullptr);
    EXPECT_TRUE (std::isnan (left));
    EXPECT_EQ (right, 0.25f);

    TimeEngine foreign (30);
    foreign.prepare (48000.0, 512);
    left = inf, right = -0.5f;
    foreign.process (left, right, nullptr);
    EXPECT_EQ (left, inf);
    EXPECT_EQ (right, -0.5f);
}

// Panorama at its defaults returns equal channels unchanged, so what reaches the output is the
// sanitised input.
TEST (TimeEngineFrame, SanitisesInputBeforeTheProduct)
{
    TimeEngine engine (46);
    engine.prepare (48000.0, 512);
    struct Case
    {
        float in, out;
    };
    const Case cases[] = { { 0.5f, 0.5f }, { -1.0e30f, -1.0e30f }, { notANumber, 0.0f }, { inf, 0.0f }, { -inf, 0.0f }, { 1.0e-40f, 0.0f } };
    for (const auto& c : cases)
    {
        float left = c.in, right = c.in;
        engine.process (left, right, nullptr);
        EXPECT_EQ (left, c.out) << c.in;
        EXPECT_EQ (right, c.out) << c.in;
    }
}

TEST (TimeEngineFrame, RateIsClampedAndContrailAndDriftReportTheirLatency)
{
    struct Case
    {
        ProductId product;
        double rate;
        int latency;
        double effectiveRate;
    };
    const Case cases[] = {
        { 42, 48000.0, 576, 48000.0 },  // ceil (0.012 x 48000)
        { 42, 44100.0, 530, 44100.0 },  // ceil (529.2)
        { 42, 0.0, 96, 8000.0 },
        { 42, std::numeric_limits<double>::infinity(), 576, 48000.0 },
        { 42, 768000.0, 4608, 384000.0 },
        { 48, 48000.0, 64, 48000.0 },
        { 48, 192000.0, 64, 192000.0 },
        { 31, 48000.0, 0, 48000.0 },
        { 47, 96000.0, 0, 96000.0 },
    };
    for (const auto& c : cases)
    {
        TimeEngine engine (c.product);
        engine.prepare (c.rate, 512);
        EXPECT_EQ (engine.latencySamples(), c.latency) << c.product << " at " << c.rate;
        EXPECT_EQ (engine.currentSampleRate(), c.effectiveRate);
    }
}

TEST (TimeEngineFrame, DelayMemoryIsSizedFromTheRate)
{
    // 2 x (2.2 s + 256) + 2 x (0.3 s + 16) + 8 x (0.4 s + 256) + 12 x (0.06 s + 16) floats.
    struct Case
    {
        double rate;
        std::size_t floats;
    };
    const Case cases[] = { { 48000.0, 430944 }, { 192000.0, 1715424 } };
    for (const auto& c : cases)
    {
        TimeEngine engine (31);
        EXPECT_EQ (engine.delayMemoryBytes(), 0u);
        engine.prepare (c.rate, 512);
        EXPECT_EQ (engine.delayMemoryBytes(), c.floats * sizeof (float)) << c.rate;
    }
}

TEST (TimePrimitives, PhaseRotorFollowsTheSineAndCosineOfThePhase)
{
    // Steps of a slow LFO, a pitch shifter's backward sweep, and a step that changes every frame.
    for (const double firstStep : { 0.19 / 48000.0, -1.0 / 2880.0, 0.37 / 8000.0 })
    {
        PhaseRotor rotor;
        double phase = 0.0, largestError = 0.0;
        for (int i = 0; i < 200000; ++i)
        {
            const double step = i > 150000 ? firstStep * (1.0 + 1e-6 * (i % 7)) : firstStep;
            phase += step;
            wrapPhase (phase);
            const auto value = rotor.follow (phase, step);
            largestError = std::max ({ largestError, std::abs (value.cos - std::cos (2.0 * timePi * phase)),
                                       std::abs (value.sin - std::sin (2.0 * timePi * phase)) });
        }
        EXPECT_LT (largestError, 1e-12) << firstStep;
    }
}

// The pair tanh against tanh in long double rounded to float (the correctly rounded value but for
// double rounding) and against the C library's float tanh: every 1021st float from 0 to past 10,
// where the argument is held, both signs at once (the right lane gets -x).
TEST (TimeMath, TanhPairIsWithinOneUlpOfTheRoundedTanhForEveryArgument)
{
    std::uint32_t last;
    const float beyondHold = 10.5f;
    std::memcpy (&last, &beyondHold, sizeof last);
    std::int64_t fromReference = 0, fromLibrary = 0;
    for (std::uint32_t bits = 0; bits <= last; bits += 1021)
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        const auto t = tanhPair ({ x, -x });
        const auto reference = static_cast<float> (std::tanh (static_cast<long double> (x)));
        fromReference = std::max (fromReference, ulpsApart (t.left, reference));
        fromLibrary = std::max (fromLibrary, ulpsApart (t.left, std::tanh (x)));
        ASSERT_EQ (floatPosition (t.right), -floatPosition (t.left)) << x;
    }
    EXPECT_LE (fromReference, 1);
    EXPECT_LE (fromLibrary, 2);

    const float largest = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        float x, expected;
    };
    for (const auto c : { Case { largest, 1.0f }, Case { -inf, -1.0f }, Case { 30.0f, 1.0f }, Case { tiny, tiny }, Case { -0.0f, -0.0f } })
    {
        const auto t = tanhPair ({ c.x, 0.0f });
        EXPECT_EQ (t.left, c.expected) << c.x;
        EXPECT_EQ (std::signbit (t.left), std::signbit (c.expected)) << c.x;
    }
    EXPECT_TRUE (std::isnan (tanhPair ({ 0.5f, notANumber }).right));
}

// Units in the last place by which a double differs from a reference value.
static double ulpsFrom (double value, double reference)
{
    const double ulp = std::nextafter (std::abs (reference), std::numeric_limits<double>::infinity()) - std::abs (reference);
    return std::abs (value - reference) / ulp;
}

// The polynomial 2^y and tan (2 pi x) against the C library, densely over the ranges the phaser
// sweeps: 2^(3 x depth x sine) with |3 x depth x sine| <= 3, and tan of at most 1/8 cycle.
TEST (TimePrimitives, ExpTwoAndTangentStayWithinAFewUnitsInTheLastPlace)
{
    constexpr int points = 1 << 20;
    double worstExp = 0.0, worstTan = 0.0;
    for (int i = 0; i <= points; ++i)
    {
        const double y = -3.0 + 6.0 * i / points;
        worstExp = std::max (worstExp, ulpsFrom (exp2Small (y), std::exp2 (y)));
        const double x = -0.125 + 0.25 * i / points;
        if (x != 0.0)
            worstTan = std::max (worstTan, ulpsFrom (tanEighthCycles (x), std::tan (cycleTwoPi * x)));
    }
    EXPECT_LE (worstExp, 2.0);
    EXPECT_LE (worstTan, 3.0);
    EXPECT_EQ (exp2Small (0.0), 1.0);
    EXPECT_EQ (exp2Small (-3.0), 0.125);
    EXPECT_EQ (exp2Small (3.0), 8.0);
    EXPECT_EQ (tanEighthCycles (0.0), 0.0);
    std::cout << "[ figures  ] exp2Small " << worstExp << " ulp, tanEighthCycles " << worstTan << " ulp\n";
}

// The phaser evaluates both channels' 2^y and tangent in a pair of SSE2 lanes: each lane must
// give the very bits of the double function, here with different arguments in the two lanes.
#if defined(__SSE2__) || defined(_M_X64)
TEST (TimePrimitives, ExpTwoAndTangentInLanesMatchTheDoubleFunctionsBitForBit)
{
    constexpr int points = 1 << 16;
    int mismatches = 0;
    for (int i = 0; i <= points; ++i)
    {
        const double y1 = -3.0 + 6.0 * i / points, y2 = 3.0 - 5.5 * i / points;
        const Lanes powers = exp2Small (Lanes (y1, y2));
        const double x1 = -0.075 + 0.2 * i / points, x2 = 0.125 - 0.25 * i / points;
        const Lanes tangents = tanEighthCycles (Lanes (x1, x2));
        mismatches += (powers.first() != exp2Small (y1)) + (powers.second() != exp2Small (y2));
        mismatches += (tangents.first() != tanEighthCycles (x1)) + (tangents.second() != tanEighthCycles (x2));
    }
    EXPECT_EQ (mismatches, 0);
}
#endif
