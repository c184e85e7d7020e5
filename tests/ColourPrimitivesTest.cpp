#include "engines/colour/AnvilDrive.h"
#include "engines/colour/ColourMath.h"
#include "engines/colour/DelayLine.h"
#include "engines/colour/DriveStage.h"
#include "engines/colour/NoiseGenerator.h"
#include "engines/colour/OnePole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <complex>
#include <limits>
#include <utility>
#include <vector>

using namespace veksuite::colour;

namespace
{
constexpr double pi = 3.14159265358979323846;
const float infinity = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Largest error of f against the double-precision reference over [from, to], relative to
// max(|reference|, floor).
template <typename Fast, typename Exact>
double worstError (Fast fast, Exact exact, double from, double to, double floor)
{
    double worst = 0.0;
    for (int i = 0; i <= 200000; ++i)
    {
        const float x = static_cast<float> (from + (to - from) * i / 200000.0);
        const double reference = exact (static_cast<double> (x));
        worst = std::max (worst, std::abs (fast (x) - reference) / std::max (std::abs (reference), floor));
    }
    return worst;
}
} // namespace

TEST (ColourMath, FunctionsAreAccurateToAFewUlps)
{
    const double floatEpsilon = std::numeric_limits<float>::epsilon(); // 1.19e-7
    EXPECT_LT (worstError (tanhOf, [] (double x) { return std::tanh (x); }, -12.0, 12.0, 1e-30), 3.0 * floatEpsilon);
    EXPECT_LT (worstError (tanhOf, [] (double x) { return std::tanh (x); }, -1e-3, 1e-3, 1e-30), 3.0 * floatEpsilon);
    EXPECT_LT (worstError (expMinusOne, [] (double x) { return std::expm1 (x); }, -30.0, 30.0, 1e-30), 3.0 * floatEpsilon);
    EXPECT_LT (worstError (expMinusOne, [] (double x) { return std::expm1 (x); }, -0.01, 0.01, 1e-30), 3.0 * floatEpsilon);
    EXPECT_LT (worstError (atanOf, [] (double x) { return std::atan (x); }, -40.0, 40.0, 1e-30), 3.0 * floatEpsilon);
    EXPECT_LT (worstError (atanOf, [] (double x) { return std::atan (x); }, -0.5, 0.5, 1e-30), 3.0 * floatEpsilon);
    // The fold's reference is the asin-of-sine form it replaces; error relative to full scale.
    EXPECT_LT (worstError (triangleFold, [] (double c) { return 2.0 / pi * std::asin (std::sin (pi / 2.0 * c)); }, -60.0, 60.0, 1.0), 1e-6);
}

namespace
{
// Error in units in the last place of the float nearest the double-precision reference.
double ulpsOff (double value, double reference)
{
    return std::abs (value - reference) / std::ldexp (1.0, std::ilogb (reference) - 23);
}
} // namespace

// The double-precision rational tanh, rounded to float, over floats from 1e-30 to 12 (every 61st
// bit pattern, about 14 million arguments): within an ulp of the library's tanh, odd, and +-1
// (as a float) wherever tanh rounds to it.
TEST (ColourMath, RationalTanhRoundsToWithinAnUlp)
{
    std::uint32_t bits, last;
    const float from = 1e-30f, to = 12.0f;
    std::memcpy (&bits, &from, sizeof (bits));
    std::memcpy (&last, &to, sizeof (last));
    double worst = 0.0;
    for (; bits <= last; bits += 61)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        const float y = static_cast<float> (tanhRational (x));
        worst = std::max (worst, ulpsOff (y, std::tanh (static_cast<double> (x))));
        ASSERT_EQ (static_cast<float> (tanhRational (-x)), -y) << x;
    }
    std::printf ("rational tanh: worst %.3f ulp against std::tanh\n", worst);
    EXPECT_LT (worst, 1.0);
    EXPECT_EQ (tanhRational (0.0), 0.0);
    for (double x : { 9.02, 9.5, 40.0, 1e300, static_cast<double> (infinity) })
        EXPECT_EQ (static_cast<float> (tanhRational (x)), 1.0f) << x;
    EXPECT_EQ (static_cast<float> (tanhRational (notANumber)), 1.0f);
}

// Anvil's drive stage on every kernel this processor runs, against the drive stage with the
// nested curve evaluated by the library's tanh in double precision: a sine from silence up to four
// times full scale at three drives. The kernels agree bit for bit, stay within 2e-7 (a few float
// ulps at the curve's peak of 0.55) of the direct curve, and keep silence exactly silent.
TEST (ColourAnvilDrive, EveryKernelFollowsTheNestedTanhCurve)
{
    const auto kernels = anvilDriveKernels();
    for (float gain : { 0.4f, 4.49f, 50.4f }) // 0.4 G at drive 0, 21 and 42 dB
    {
        const auto direct = [gain] (float u) {
            const double v = static_cast<double> (gain) * u;
            return static_cast<float> (0.55 * std::tanh (1.5 * (std::tanh (2.0 * std::tanh (v) + 0.08) - std::tanh (0.08))));
        };
        DriveStage model;
        model.prepare (48000.0);
        std::vector<DriveStage> stages (kernels.size());
        for (auto& stage : stages)
            stage.prepare (48000.0);

        double worst = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            const double amplitude = n < 1000 ? 0.0 : 4.0 * (n - 1000) / 3000.0;
            const double phase = 2.0 * pi * 1000.0 * n / 48000.0;
            const float input[2] = { static_cast<float> (amplitude * std::sin (phase)), static_cast<float> (amplitude * std::cos (phase)) };
            float expected[2] = { input[0], input[1] };
            model.process (expected, direct);
            float portable[2] = {};
            for (std::size_t k = 0; k < kernels.size(); ++k)
            {
                float x[2] = { input[0], input[1] };
                kernels[k] (stages[k], x, gain);
                for (int c = 0; c < 2; ++c)
                {
                    if (k == 0)
                        portable[c] = x[c];
                    ASSERT_EQ (x[c], portable[c]) << "kernel " << k << " frame " << n;
                    if (n < 1000)
                        ASSERT_EQ (x[c], 0.0f) << "kernel " << k;
                    worst = std::max (worst, static_cast<double> (std::abs (x[c] - expected[c])));
                }
            }
        }
        std::printf ("Anvil drive, gain %5.2f: worst difference %.3g from the direct curve\n", gain, worst);
        EXPECT_LT (worst, 2e-7) << gain;
    }
}

TEST (ColourMath, ExactPointsSymmetryAndLimits)
{
    for (float x : { 0.3f, 1.7f, 6.0f, 1e-6f })
    {
        EXPECT_EQ (tanhOf (-x), -tanhOf (x));
        EXPECT_EQ (atanOf (-x), -atanOf (x));
    }
    EXPECT_EQ (tanhOf (0.0f), 0.0f);
    EXPECT_EQ (atanOf (0.0f), 0.0f);
    EXPECT_EQ (expMinusOne (0.0f), 0.0f);
    EXPECT_EQ (triangleFold (0.0f), 0.0f);
    EXPECT_EQ (triangleFold (1.0f), 1.0f);
    EXPECT_EQ (triangleFold (3.0f), -1.0f);
    EXPECT_EQ (triangleFold (-2.5f), 0.5f);

    // Beyond the float range the results stay finite and at their limits.
    EXPECT_EQ (tanhOf (infinity), 1.0f);
    EXPECT_EQ (tanhOf (-std::numeric_limits<float>::max()), -1.0f);
    EXPECT_FLOAT_EQ (atanOf (infinity), static_cast<float> (pi / 2.0));
    EXPECT_EQ (expMinusOne (-infinity), -1.0f);
    EXPECT_TRUE (std::isfinite (expMinusOne (infinity)));
    for (float c : { infinity, -infinity, notANumber, 3e30f, -7e12f })
    {
        const float folded = triangleFold (c);
        EXPECT_TRUE (folded >= -1.0f && folded <= 1.0f) << c;
    }
}

TEST (ColourOnePole, CoefficientFollowsTheCutoffWithinItsLimits)
{
    struct Case
    {
        double cutoff, rate, expectedCutoff;
    };
    const Case cases[] = {
        { 1000.0, 48000.0, 1000.0 }, { 90.0, 44100.0, 90.0 }, { 30000.0, 48000.0, 21600.0 },
        { 6500.0, 8000.0, 3600.0 }, { 1.0, 48000.0, 5.0 }, { -50.0, 96000.0, 5.0 },
    };
    for (const auto& c : cases)
    {
        OnePoleCoefficient coefficient;
        coefficient.setCutoff (c.cutoff, c.rate);
        EXPECT_DOUBLE_EQ (coefficient.step, 1.0 - std::exp (-2.0 * pi * c.expectedCutoff / c.rate)) << c.cutoff;
    }
}

TEST (ColourOnePole, StepReachesTheTimeConstantAndDecaysToExactZero)
{
    // A one-pole at fc has time constant 1 / (2 pi fc): 63 % of a step after fs / (2 pi fc) samples.
    OnePoleCoefficient coefficient;
    coefficient.setCutoff (100.0, 48000.0);
    const double tauSamples = -1.0 / std::log (1.0 - coefficient.step); // 76.4 samples
    EXPECT_NEAR (tauSamples, 48000.0 / (2.0 * pi * 100.0), 0.5);
    float state = 0.0f;
    int frames = 0;
    while (state < 1.0f - static_cast<float> (std::exp (-1.0)))
    {
        lowPass (state, 1.0f, coefficient.step);
        ++frames;
    }
    EXPECT_NEAR (frames, tauSamples, 1.0);

    int decay = 0;
    while (state != 0.0f)
    {
        lowPass (state, 0.0f, coefficient.step);
        ASSERT_TRUE (state == 0.0f || std::abs (state) >= 1e-20f);
        ASSERT_LT (++decay, 10000);
    }
}

TEST (ColourDcBlocker, RemovesAConstantWithA200SampleTimeConstant)
{
    DcBlocker blocker;
    EXPECT_EQ (blocker.process (0.8f), 0.8f);
    int frames = 0;
    float y = 0.8f;
    while (y > 0.8f * static_cast<float> (std::exp (-1.0)))
    {
        y = blocker.process (0.8f);
        ++frames;
    }
    EXPECT_NEAR (frames, 200, 1); // 0.995^n = 1/e at n = 199.5

    int decay = 0;
    while (y != 0.0f)
    {
        y = blocker.process (0.8f);
        ASSERT_TRUE (y == 0.0f || std::abs (y) >= 1e-20f);
        ASSERT_LT (++decay, 20000);
    }

    // A 1 kHz sine passes at |1 - z^-1| / |1 - 0.995 z^-1|.
    DcBlocker sine;
    double power = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const float out = sine.process (static_cast<float> (std::sin (2.0 * pi * 1000.0 * n / 48000.0)));
        if (n >= 24000)
            power += out * out;
    }
    const auto z = std::polar (1.0, -2.0 * pi * 1000.0 / 48000.0);
    EXPECT_NEAR (std::sqrt (power / 12000.0), std::abs ((1.0 - z) / (1.0 - 0.995 * z)), 1e-4);
}

TEST (ColourNoise, XorshiftSequenceFromItsSeed)
{
    NoiseGenerator noise;
    // The first three states from 73919, worked out by hand with 32-bit wrap-around.
    EXPECT_FLOAT_EQ (noise.next(), static_cast<float> (2798421044.0 / 2147483648.0 - 1.0));
    EXPECT_FLOAT_EQ (noise.next(), static_cast<float> (4278844721.0 / 2147483648.0 - 1.0));
    EXPECT_FLOAT_EQ (noise.next(), static_cast<float> (3579318694.0 / 2147483648.0 - 1.0));

    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const float white = noise.next();
        ASSERT_TRUE (white >= -1.0f && white < 1.0f);
        sum += white;
        squares += white * white;
    }
    EXPECT_NEAR (sum / 100000.0, 0.0, 0.01);
    EXPECT_NEAR (squares / 100000.0, 1.0 / 3.0, 0.01); // uniform on [-1, 1)
}

// Both channels' reads at one fractional delay (sample n holds n on the left and -n on the right).
static std::pair<float, float> readPair (const DelayLine& line, double delay)
{
    float left = 0.0f, right = 0.0f;
    line.readFractionalPair (delay, left, right);
    return { left, right };
}

TEST (ColourDelayLine, WholeAndFractionalReadsWrapAround)
{
    DelayLine line;
    line.resize (10);
    for (int n = 0; n < 23; ++n) // wraps twice; sample n holds n and -n
    {
        line.write (0, static_cast<float> (n));
        line.write (1, static_cast<float> (-n));
        if (n < 22)
            line.advance();
    }
    EXPECT_EQ (line.readWhole (0, 0), 22.0f);
    EXPECT_EQ (line.readWhole (0, 9), 13.0f);
    EXPECT_EQ (line.readWhole (1, 4), -18.0f);
    const struct { double delay; float left; } reads[] = {
        { 2.25, 19.75f }, { 7.5, 14.5f }, { 3.0, 19.0f }, { 0.0, 22.0f },
        // Beyond the oldest sample the read interpolates towards the newest (the buffer is circular).
        { 9.5, 0.5f * 13.0f + 0.5f * 22.0f },
        // Delays outside 0..length wrap round the buffer.
        { 12.25, 19.75f }, { -0.5, 0.5f * 22.0f + 0.5f * 13.0f },
    };
    for (const auto& read : reads)
    {
        const auto [left, right] = readPair (line, read.delay);
        EXPECT_FLOAT_EQ (left, read.left) << read.delay;
        EXPECT_FLOAT_EQ (right, -read.left) << read.delay;
    }

    line.clear();
    EXPECT_EQ (readPair (line, 4.5), std::make_pair (0.0f, 0.0f));
}

// With the identity curve the drive stage is linear: linear interpolation to 4 fs (a triangle of
// half-width 4), two one-poles at 0.42 fs, and every fourth point kept. A sine at w comes out with
// gain (1/4) sum_r T(W_r) L(W_r)^2 over its four images W_r = (w + 2 pi r) / 4.
TEST (ColourDriveStage, IdentityCurveMatchesTheFilterResponse)
{
    const double rate = 48000.0;
    const double b = 1.0 - std::exp (-2.0 * pi * 0.42 / 4.0);
    auto expected = [&] (double frequency) {
        std::complex<double> sum = 0.0;
        for (int r = 0; r < 4; ++r)
        {
            const double w = (2.0 * pi * frequency / rate + 2.0 * pi * r) / 4.0;
            const double triangle = 1.0 + 2.0 * (0.75 * std::cos (w) + 0.5 * std::cos (2.0 * w) + 0.25 * std::cos (3.0 * w));
            const auto lowPass = b / (1.0 - (1.0 - b) * std::polar (1.0, -w));
            sum += triangle * lowPass * lowPass;
        }
        return sum / 4.0;
    };

    for (double frequency : { 100.0, 1000.0, 8000.0, 15000.0, 21000.0 })
    {
        DriveStage stage;
        stage.prepare (rate);
        std::complex<double> measured = 0.0;
        const int settle = 480, frames = 48000;
        for (int n = 0; n < settle + frames; ++n)
        {
            const double phase = 2.0 * pi * frequency * n / rate;
            float x[2] = { static_cast<float> (std::sin (phase)), static_cast<float> (std::cos (phase)) };
            stage.process (x, [] (float u) { return u; });
            if (n >= settle) // x[0] + j x[1] is the analytic sine e^(j phase) times the gain
                measured += std::complex<double> (x[1], x[0]) * std::polar (1.0, -phase);
        }
        measured /= frames;
        const auto model = expected (frequency);
        EXPECT_NEAR (std::abs (measured), std::abs (model), 2e-6) << frequency;
        EXPECT_NEAR (std::arg (measured), std::arg (model), 2e-5) << frequency;
    }
}

TEST (ColourDriveStage, EachPointIsShapedByTheCurve)
{
    // A curve that squares: the interpolated points of a step from 0 to 1 are 1/16, 1/4, 9/16, 1.
    DriveStage stage;
    stage.prepare (48000.0);
    float x[2] = { 1.0f, -1.0f };
    stage.process (x, [] (float u) { return u * u; });
    const double b = 1.0 - std::exp (-2.0 * pi * 0.42 / 4.0);
    double first = 0.0, second = 0.0;
    for (double point : { 1.0 / 16, 1.0 / 4, 9.0 / 16, 1.0 })
    {
        first += b * (point - first);
        second += b * (first - second);
    }
    EXPECT_NEAR (x[0], second, 1e-6);
    EXPECT_NEAR (x[1], second, 1e-6);
}
