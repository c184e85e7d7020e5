#include "engines/dynamics/BiquadSection.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/dynamics/DynamicsMath.h"
#include "engines/dynamics/Envelope.h"
#include "engines/dynamics/GainComputer.h"
#include "engines/dynamics/MovedRows.h"
#include "engines/dynamics/PreciseTanh.h"
#include "support/CookbookModel.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

using namespace veksuite;

namespace
{
constexpr double pi = 3.14159265358979323846;

// |H(e^jw)| in dB of a section's normalised coefficients, evaluated directly.
double magnitudeDb (const BiquadSection& s, double frequency, double sampleRate)
{
    const auto z = std::polar (1.0, -2.0 * pi * frequency / sampleRate); // z^-1
    const auto h = (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

BiquadSection designed (int kind, double frequency, double q, double gainDb, double sampleRate = 48000.0)
{
    BiquadSection section;
    designSection (section, kind, frequency, q, gainDb, sampleRate);
    return section;
}

std::uint32_t bits (float value)
{
    std::uint32_t result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (BiquadDesign, ResponsesMeetTheirDefiningPoints)
{
    struct Case
    {
        const char* what;
        int kind;
        double frequency, q, gainDb;
        double probeHz, expectedDb;
    };
    const Case cases[] = {
        { "peak at centre", Peak, 1000.0, 1.0, 6.0, 1000.0, 6.0 },
        { "deep narrow cut", Peak, 120.0, 5.0, -18.0, 120.0, -18.0 },
        { "band-pass peaks at 0 dB", BandPass, 2800.0, 0.7, 0.0, 2800.0, 0.0 },
        { "band-pass ignores gain", BandPass, 600.0, 2.0, 12.0, 600.0, 0.0 },
        { "low-pass is Q at its corner", LowPass, 2000.0, 2.0, 0.0, 2000.0, 20.0 * std::log10 (2.0) },
        { "low-pass passes DC", LowPass, 2000.0, 0.707, 0.0, 0.0, 0.0 },
        { "high-pass is Q at its corner", HighPass, 300.0, 0.5, 0.0, 300.0, 20.0 * std::log10 (0.5) },
        { "high-pass passes Nyquist", HighPass, 300.0, 0.707, 0.0, 24000.0, 0.0 },
        { "low shelf at DC", LowShelf, 200.0, 0.7, 9.0, 0.0, 9.0 },
        { "high shelf at Nyquist", HighShelf, 5000.0, 1.0, -7.5, 24000.0, -7.5 },
        { "shelf half gain at corner", LowShelf, 200.0, 1.0, 12.0, 200.0, 6.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (magnitudeDb (designed (c.kind, c.frequency, c.q, c.gainDb), c.probeHz, 48000.0), c.expectedDb, 1e-9) << c.what;
}

TEST (BiquadDesign, ZeroDecibelPeakAndShelvesAreExactlyTransparent)
{
    for (int kind : { Peak, LowShelf, HighShelf })
    {
        auto section = designed (kind, 700.0, 0.9, 0.0);
        EXPECT_EQ (section.b0, 1.0) << kind;
        EXPECT_EQ (section.b1, section.a1) << kind;
        EXPECT_EQ (section.b2, section.a2) << kind;
        for (int i = 0; i < 1000; ++i)
        {
            const double x = std::sin (0.3 * i) * 0.9;
            ASSERT_EQ (section.process (x), x) << kind;
        }
        EXPECT_EQ (section.z1, 0.0);
        EXPECT_EQ (section.z2, 0.0);
    }
}

// The shelves compute beta from A alone and scale by one reciprocal of a0; their normalised
// coefficients must still be the textbook formulas' within double rounding, over every slope and
// the whole gain range the products reach.
TEST (BiquadDesign, ShelfCoefficientsMatchTheTextbookFormulas)
{
    const double gains[] = { -24.0, -18.0, -7.25, -0.01, 0.004, 3.0, 12.5, 18.0, 24.0 };
    const double slopes[] = { 0.25, 0.55, 0.7, 1.0 };
    for (const auto [kind, modelKind] : { std::pair (LowShelf, cookbook::lowShelf), std::pair (HighShelf, cookbook::highShelf) })
        for (double frequency : { 40.0, 800.0, 15000.0 })
            for (double slope : slopes)
                for (double gainDb : gains)
                {
                    const auto section = designed (kind, frequency, slope, gainDb);
                    const auto model = cookbook::design (modelKind, frequency, slope, gainDb, 48000.0);
                    const double engine[5] = { section.b0, section.b1, section.b2, section.a1, section.a2 };
                    const double expected[5] = { model.b[0] / model.a[0], model.b[1] / model.a[0], model.b[2] / model.a[0],
                                                 model.a[1] / model.a[0], model.a[2] / model.a[0] };
                    for (int i = 0; i < 5; ++i)
                        ASSERT_NEAR (engine[i], expected[i], 1e-13 * std::max (1.0, std::fabs (expected[i])))
                            << kind << " " << frequency << " Hz S " << slope << " " << gainDb << " dB coefficient " << i;
                }
}

TEST (BiquadDesign, FrequencyAndQAreClamped)
{
    struct Case
    {
        double frequency, q, sampleRate;
        double designedFrequency, designedQ;
    };
    const Case cases[] = {
        { 30000.0, 1.0, 48000.0, 21600.0, 1.0 },
        { 2.0, 1.0, 48000.0, 5.0, 1.0 },
        { 18000.0, 1.0, 44100.0, 18000.0, 1.0 },
        { 9000.0, 1.0, 8000.0, 3600.0, 1.0 },
        { 1000.0, 0.05, 48000.0, 1000.0, 0.2 },
        { 1000.0, 80.0, 48000.0, 1000.0, 20.0 },
    };
    for (const auto& c : cases)
    {
        const auto section = designed (Peak, c.frequency, c.q, 3.0, c.sampleRate);
        EXPECT_EQ (section.frequency, c.designedFrequency);
        EXPECT_EQ (section.q, c.designedQ);
        EXPECT_NEAR (magnitudeDb (section, c.designedFrequency, c.sampleRate), 3.0, 1e-9);
    }
}

TEST (BiquadDesign, RedesignKeepsStateAndIdenticalDesignChangesNothing)
{
    BiquadSection section;
    EXPECT_TRUE (designSection (section, Peak, 500.0, 1.0, 6.0, 48000.0));
    for (int i = 0; i < 50; ++i)
        section.process (i % 7 == 0 ? 1.0 : -0.25);

    BiquadSection before = section;
    EXPECT_FALSE (designSection (section, Peak, 500.0, 1.0, 6.0, 48000.0));
    EXPECT_EQ (std::memcmp (&before, &section, sizeof (section)), 0);

    EXPECT_TRUE (designSection (section, Peak, 500.0, 1.0, -3.0, 48000.0));
    EXPECT_EQ (section.z1, before.z1);
    EXPECT_EQ (section.z2, before.z2);
    EXPECT_NE (section.b0, before.b0);
    // Only the gain changed: the result equals a fresh design with the new gain.
    const auto fresh = designed (Peak, 500.0, 1.0, -3.0);
    EXPECT_EQ (section.b0, fresh.b0);
    EXPECT_EQ (section.b1, fresh.b1);
    EXPECT_EQ (section.a2, fresh.a2);

    // An unknown kind keeps the existing coefficients.
    const auto coefficients = section.b0;
    designSection (section, 9, 800.0, 1.0, 0.0, 48000.0);
    EXPECT_EQ (section.b0, coefficients);
}

TEST (BiquadDesign, ResetSectionPassesInputUntilDesigned)
{
    BiquadSection section;
    for (double x : { 0.5, -1.0, 0.25 })
        EXPECT_EQ (section.process (x), x);
}

TEST (BiquadDesign, DecayingTailsEndInExactSilence)
{
    // The states are flushed together once both are below 1e-25, so no tail reaches the denormal
    // range, and none is kept alive by the flush: even a very resonant low bell and a low-pass
    // whose a1 exceeds 1 in magnitude reach exact silence.
    struct Case
    {
        int kind;
        double frequency, q, gainDb;
    };
    const Case cases[] = {
        { Peak, 1000.0, 1.0, 6.0 },
        { BandPass, 120.0, 1.0, 0.0 },
        { LowPass, 5000.0, 0.707, 0.0 },
        { Peak, 60.0, 5.0, 18.0 },
        { Peak, 20.0, 20.0, -20.0 },
    };
    for (const auto& c : cases)
    {
        auto section = designed (c.kind, c.frequency, c.q, c.gainDb);
        section.process (1.0);
        int silentFrames = -1;
        for (int i = 0; i < 2'000'000 && silentFrames < 0; ++i)
        {
            section.process (0.0);
            ASSERT_TRUE (std::max (std::abs (section.z1), std::abs (section.z2)) >= 1e-25 || (section.z1 == 0.0 && section.z2 == 0.0));
            if (section.z1 == 0.0 && section.z2 == 0.0)
                silentFrames = i;
        }
        EXPECT_GE (silentFrames, 0) << c.kind << " at " << c.frequency;
    }
}

TEST (OnePoleFollower, CoefficientsAtCommonRates)
{
    EXPECT_NEAR (followerCoefficient (5.0, 48000.0), 0.004158, 5e-7);
    EXPECT_NEAR (followerCoefficient (100.0, 48000.0), 0.0002083, 5e-8);
    EXPECT_NEAR (followerCoefficient (5.0, 44100.0), 0.004525, 5e-7);
    EXPECT_NEAR (followerCoefficient (100.0, 44100.0), 0.0002267, 5e-8);
}

TEST (OnePoleFollower, StepCovers63PercentInOneTimeConstant)
{
    const float attack = followerCoefficient (5.0, 48000.0), release = followerCoefficient (100.0, 48000.0);
    float e = 0.0f;
    for (int i = 0; i < 240; ++i) // 5 ms
        e = followEnvelope (e, 1.0f, attack, release);
    EXPECT_NEAR (e, 1.0 - std::exp (-1.0), 2e-3);

    e = 1.0f;
    for (int i = 0; i < 4800; ++i) // 100 ms
        e = followEnvelope (e, 0.0f, attack, release);
    EXPECT_NEAR (e, std::exp (-1.0), 2e-3);

    int frames = 0;
    while (e != 0.0f)
    {
        e = followEnvelope (e, 0.0f, attack, release);
        ASSERT_TRUE (e == 0.0f || e >= 1e-25f);
        ++frames;
    }
    EXPECT_LT (frames, 48000 * 7); // 1e-25 lies 57.6 time constants below
}

TEST (KneeCurve, ZeroQuadraticLinearAndContinuous)
{
    const float slope = 0.75f, width = 6.0f;
    EXPECT_EQ (kneeReduction (-3.0f, slope, width), 0.0f);
    EXPECT_EQ (kneeReduction (-10.0f, slope, width), 0.0f);
    EXPECT_FLOAT_EQ (kneeReduction (0.0f, slope, width), slope * 9.0f / 12.0f);
    EXPECT_FLOAT_EQ (kneeReduction (3.0f, slope, width), slope * 3.0f);
    EXPECT_FLOAT_EQ (kneeReduction (2.999f, slope, width), kneeReduction (3.001f, slope, width) - slope * 0.002f);
    EXPECT_FLOAT_EQ (kneeReduction (10.0f, slope, width), 7.5f);
}

TEST (GainLawConversions, BaseTwoFormsMatchTheDecibelDefinitions)
{
    // Against 20 log10(a) and 10^(dB / 20) in double: a few float units in the last place at most,
    // far inside the 0.1 dB the gain laws are held to; 0 dB and unity map to each other exactly.
    double worstLevelDb = 0.0, worstGainRatio = 0.0;
    for (double dB = -240.0; dB <= 60.0; dB += 0.01)
    {
        const float amplitude = static_cast<float> (std::pow (10.0, dB / 20.0));
        worstLevelDb = std::max (worstLevelDb, std::fabs (levelDbBase2 (amplitude) - 20.0 * std::log10 (static_cast<double> (amplitude))));
        const float dBf = static_cast<float> (dB);
        worstGainRatio = std::max (worstGainRatio, std::fabs (gainFromDbBase2 (dBf) / std::pow (10.0, dBf / 20.0) - 1.0));
    }
    EXPECT_LT (worstLevelDb, 5e-5); // 240 dB x a few float units
    EXPECT_LT (worstGainRatio, 2e-6);
    EXPECT_EQ (levelDbBase2 (1.0f), 0.0f);
    EXPECT_EQ (gainFromDbBase2 (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (levelDbBase2 (0.0f), -240.0f); // floored at 1e-12
}

namespace
{
// Distance of a float result from the exact value, in units in the last place of the float
// nearest the exact value.
double ulpsFrom (float result, long double exact)
{
    const float nearest = static_cast<float> (exact);
    const float magnitude = std::fabs (nearest);
    const float ulp = magnitude == 0.0f ? std::numeric_limits<float>::denorm_min() : std::nextafter (magnitude, INFINITY) - magnitude;
    return static_cast<double> (std::fabs (static_cast<long double> (result) - exact) / ulp);
}

float floatOfBits (std::uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

struct PrimitiveError
{
    double ours = 0.0, library = 0.0;
    void add (float oursResult, float libraryResult, long double exact)
    {
        ours = std::max (ours, ulpsFrom (oursResult, exact));
        library = std::max (library, ulpsFrom (libraryResult, exact));
    }
};
} // namespace

TEST (GainLawConversions, OwnFloatFunctionsAreWithinOneUnitOfTheExactValue)
{
    // Against the C library's long double functions: the logarithms over every magnitude a level
    // can have (a sample of all positive floats), the powers over the arguments the gain laws and
    // Osprey's mu reach and beyond. The float library functions are measured beside them.
    PrimitiveError log2Error, log10Error, exp2Error, expError, pow10Error;
    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 997)
    {
        const float x = floatOfBits (bits);
        log2Error.add (log2Of (x), std::log2 (x), log2l (x));
        log10Error.add (log10Of (x), std::log10 (x), log10l (x));
    }
    for (float x = -100.0f; x <= 100.0f; x += 0.00731f)
    {
        exp2Error.add (exp2Of (x), std::exp2 (x), exp2l (x));
        if (x < 88.0f)
            expError.add (expOf (x), std::exp (x), expl (x));
        if (x < 38.0f)
            pow10Error.add (pow10Of (x), std::pow (10.0f, x), powl (10.0L, x));
    }
    for (const auto* error : { &log2Error, &log10Error, &exp2Error, &expError, &pow10Error })
    {
        EXPECT_LT (error->ours, 0.51);
        EXPECT_LT (error->library, 2.0); // the reference's own spread
    }
    // Exact where the gain laws need it: unity is 0 dB and back, powers of two stay exact, and
    // powers beyond the float range give 0 and infinity as the library's do.
    EXPECT_EQ (log2Of (1.0f), 0.0f);
    EXPECT_EQ (log10Of (1.0f), 0.0f);
    EXPECT_EQ (log2Of (0.125f), -3.0f);
    EXPECT_EQ (exp2Of (0.0f), 1.0f);
    EXPECT_EQ (pow10Of (0.0f), 1.0f);
    EXPECT_EQ (exp2Of (-5.0f), 0.03125f);
    EXPECT_EQ (exp2Of (-200.0f), 0.0f);
    EXPECT_EQ (pow10Of (50.0f), INFINITY);
}

TEST (GainLawConversions, ModeratePowerOfTenIsPowerOfTenToTheBit)
{
    // Without the exponent limit the power must give exactly pow10Of's floats wherever it is
    // used: a sweep of the whole range |x| <= 300 (both ends overflow and underflow the float),
    // and a dense sample of all floats in [-3.625, 0], a compressor's range of gains down to -72 dB.
    for (float x = -300.0f; x <= 300.0f; x += 0.0123f)
        ASSERT_EQ (bits (pow10OfModerate (x)), bits (pow10Of (x))) << x;
    for (const float x : { -300.0f, 300.0f, 0.0f, -0.0f })
        EXPECT_EQ (bits (pow10OfModerate (x)), bits (pow10Of (x))) << x;
    for (std::uint32_t pattern = 0x80000000u; pattern <= 0xc0680000u; pattern += 61)
        ASSERT_EQ (bits (pow10OfModerate (floatOfBits (pattern))), bits (pow10Of (floatOfBits (pattern)))) << floatOfBits (pattern);
}

TEST (GainLawConversions, PowerFromTheSplitFollowsTheLongDoublePower)
{
    // x = 2^octaves (1 + r) with |r| <= 1/256 for every magnitude a level can have, and x^q as
    // 2^(q octaves) (1 + r)^q for the exponents a gain law uses (-sigma of the compressors, and
    // beyond): within 1e-9 relative, far below a float's unit in the last place.
    double worstSplit = 0.0, worstPower = 0.0, largestOffset = 0.0;
    for (std::uint32_t bits = 0x00800000u; bits < 0x7f800000u; bits += 49999)
    {
        const float x = floatOfBits (bits);
        const detail::NearCentre split = detail::nearCentreOf (x);
        largestOffset = std::max (largestOffset, std::fabs (split.r));
        worstSplit = std::max (worstSplit, static_cast<double> (std::fabs (exp2l (split.octaves) * (1.0L + split.r) / x - 1.0L)));
        for (const double q : { -1.0, -0.975, -0.75, -0.1, 0.5, 1.0 })
        {
            const long double exact = powl (static_cast<long double> (x), q);
            const long double ours = exp2l (q * split.octaves) * detail::onePlusToThe (split.r, q);
            worstPower = std::max (worstPower, static_cast<double> (std::fabs (ours / exact - 1.0L)));
        }
    }
    EXPECT_LE (largestOffset, 1.0 / 256.0);
    EXPECT_LT (worstSplit, 5e-14); // the octaves' rounding, up to 128 octaves
    EXPECT_LT (worstPower, 1e-9);
}

TEST (GainLawConversions, OnePlusPowerFollowsTheLongDoublePower)
{
    // (1 + r)^q over the whole offset range of a split, for exponents up to the steepest gain law
    // (-19 at ratio 20) and the rest of |q| <= 20, fractional ones included: within 1e-9
    // relative. The constant and linear terms must also be exact: r = 0 gives exactly 1.
    double worst = 0.0;
    for (const double q : { -20.0, -19.0, -10.5, -3.0, -1.0, -0.25, 0.0, 0.7, 2.0, 13.3, 20.0 })
    {
        const detail::OnePlusPower power (q);
        EXPECT_EQ (power.of (0.0), 1.0) << q;
        for (int i = -1000; i <= 1000; ++i)
        {
            const double r = i / (1000.0 * 256.0);
            const long double exact = powl (1.0L + r, q);
            worst = std::max (worst, static_cast<double> (std::fabs (power.of (r) / exact - 1.0L)));
        }
    }
    EXPECT_LT (worst, 1e-9);
}

TEST (GainLawConversions, TanhOfPairIsTheFloatTanhOfBothArguments)
{
    // Tiny to far beyond saturation, both signs, in either lane: within one unit of the exact
    // value (as tanhf), odd, 0 at 0 and exactly +-1 once saturated.
    PrimitiveError error;
    for (float magnitude = 1e-30f; magnitude < 200.0f; magnitude *= 1.0007f)
        for (const float x : { magnitude, -magnitude })
        {
            const auto pair = tanhOfPair (x, -x);
            error.add (pair[0], std::tanh (x), tanhl (x));
            EXPECT_EQ (pair[1], -pair[0]) << x;
        }
    EXPECT_LT (error.ours, 0.51);
    EXPECT_LT (error.library, 2.0);
    // Before its rounding to float (Shrike scales it first) the curve holds the truncation bound
    // up to the limit of 10; beyond it stays at tanh(10), which Shrike's 1/1.5 scaling still
    // rounds to the float of saturation, 1.0f / 1.5f.
    double worstRelative = 0.0;
    for (float x = 1e-30f; x < 200.0f; x *= 1.0007f)
    {
        const Lanes curve = tanhInLanes (x, -x);
        ASSERT_EQ (curve.second(), -curve.first()) << x;
        if (x <= 10.0f)
            worstRelative = std::max (worstRelative, static_cast<double> (std::fabs (curve.first() / tanhl (x) - 1.0L)));
        else
            ASSERT_EQ (static_cast<float> (curve.first() * (1.0 / 1.5)), 1.0f / 1.5f) << x;
    }
    EXPECT_LT (worstRelative, 1e-10);
    const auto ends = tanhOfPair (0.0f, 30.0f);
    EXPECT_EQ (ends[0], 0.0f);
    EXPECT_EQ (ends[1], 1.0f);
}

TEST (GainLawConversions, PreciseTanhIsWithinTwoUnitsOfTheExactDouble)
{
    // Against tanhl, in units in the last place of the exact value's double binade: magnitudes from
    // 1e-300 to 40 (beyond saturation), and densely across every table point's interval, where
    // the remainder's series and the joining formula are at their limits. Odd to the bit, and
    // exactly +-1 (finite) from saturation on, infinities and NaN included.
    double worst = 0.0, worstAt = 0.0;
    const auto check = [&] (double x) {
        const Lanes curve = preciseTanh (Lanes (x, -x));
        ASSERT_EQ (curve.second(), -curve.first()) << x;
        const long double exact = tanhl (static_cast<long double> (x));
        const long double ulp = std::ldexp (1.0L, std::ilogb (exact) - 52);
        const double error = static_cast<double> (std::fabs (curve.first() - exact) / ulp);
        if (error > worst)
            worst = error, worstAt = x;
    };
    for (double x = 1e-300; x < 40.0; x *= 1.0001)
        check (x);
    for (int j = 0; j <= 640; ++j)
        for (int step = -512; step <= 512; ++step)
            if (j != 0 || step != 0) // 0 has no last place; it is checked below
                check (j / 32.0 + step / (64.0 * 512.0) * 0.999);
    std::printf ("table tanh: worst %.3f ulp at %.17g\n", worst, worstAt);
    EXPECT_LT (worst, 2.0);

    EXPECT_EQ (preciseTanh (Lanes (0.0)).first(), 0.0);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (const double saturated : { 19.1, 20.0, 40.0, 1e300, inf, nan })
    {
        const Lanes curve = preciseTanh (Lanes (saturated, -saturated));
        EXPECT_EQ (std::fabs (curve.first()), 1.0) << saturated;
        EXPECT_EQ (std::fabs (curve.second()), 1.0) << saturated;
    }
}

TEST (DynamicsFrame, UnsupportedProductsPassInputWithNonFiniteAsZero)
{
    for (int id : { 0, 1, 25 })
    {
        DynamicsEngine engine (id);
        engine.prepare (48000.0, 512);
        const float inputs[][2] = { { 0.5f, -0.25f }, { notANumber, 0.75f }, { -infinity, infinity }, { 1e-30f, -2.0f },
                                    { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() },
                                    { -std::numeric_limits<float>::denorm_min(), notANumber } };
        for (const auto& in : inputs)
        {
            float left = in[0], right = in[1];
            engine.process (left, right, nullptr);
            EXPECT_EQ (left, std::isfinite (in[0]) ? in[0] : 0.0f);
            EXPECT_EQ (right, std::isfinite (in[1]) ? in[1] : 0.0f);
        }
        EXPECT_EQ (engine.latencySamples(), 0);
        EXPECT_EQ (engine.gainReduction(), 0.0f);
        for (int band = 0; band < 4; ++band)
            EXPECT_EQ (engine.bandGain (band), 0.0f);
    }
}

TEST (DynamicsFrame, InvalidSampleRatesFallBackTo44100)
{
    DynamicsEngine engine (17);
    EXPECT_EQ (engine.currentSampleRate(), 44100.0);
    for (double rate : { 0.0, 4000.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -48000.0 })
    {
        engine.prepare (rate, 256);
        EXPECT_EQ (engine.currentSampleRate(), 44100.0) << rate;
    }
    engine.prepare (8000.0, 256);
    EXPECT_EQ (engine.currentSampleRate(), 8000.0);
}

TEST (DynamicsFrame, ParametersAreSanitisedPerRow)
{
    // Tidewater rows: ranges, frequency scale, Q, threshold, mix. The detectors show the design.
    DynamicsEngine engine (17);
    engine.prepare (48000.0, 512);
    float left = 0.1f, right = 0.1f;
    const float values[8] = { -6, -6, -6, -6, 1e9f, notANumber, -24, 100 };
    engine.process (left, right, values);
    const auto& lowDetector = engine.section (2 * 12);
    EXPECT_EQ (lowDetector.frequency, 240.0); // scale clamped to 2
    EXPECT_EQ (lowDetector.q, 1.0);           // NaN replaced by the default
    EXPECT_EQ (lowDetector.kind, BandPass);

    const float tooLow[8] = { -6, -6, -6, -6, -infinity, 0.0f, -24, 100 };
    engine.process (left, right, tooLow);
    EXPECT_EQ (engine.section (2 * 12).frequency, 120.0 * 1.0); // -infinity is not finite: default 1
    EXPECT_EQ (engine.section (2 * 12).q, static_cast<double> (0.4f)); // 0.0 clamped to the row minimum
}

TEST (DynamicsFrame, MissingValueArrayRunsTheDefaults)
{
    DynamicsEngine withDefaults (17), withoutValues (17);
    withDefaults.prepare (48000.0, 64);
    withoutValues.prepare (48000.0, 64);
    const float defaults[8] = { -6, -6, -6, -6, 1, 1, -24, 100 };
    for (int i = 0; i < 4800; ++i)
    {
        const float x = 0.8f * std::sin (2.0f * 3.14159265f * 120.0f * static_cast<float> (i) / 48000.0f);
        float l1 = x, r1 = -x, l2 = x, r2 = -x;
        withDefaults.process (l1, r1, defaults);
        withoutValues.process (l2, r2, nullptr);
        ASSERT_EQ (l1, l2);
        ASSERT_EQ (r1, r2);
    }
    EXPECT_LT (withoutValues.bandGain (0), 0.0f);
}

TEST (DynamicsFrame, StillKnobsSoundExactlyAsKnobsMovedEveryFrame)
{
    // Products 2..10 refresh their coefficients and fixed gains only on frames whose values
    // changed. A second engine gets values that change on every frame (Mix alternating between
    // two values beyond its maximum, both clamped to 100 %), so it refreshes on every frame; its
    // output and meter must match bit for bit, also across a step of every other knob.
    struct Case
    {
        int product;
        std::vector<float> before, after;
        int mixRow;
    };
    const Case cases[] = {
        { 2, { 12, 0.2f, 100, 4, -6, 0.25f, 100 }, { 6, 1, 300, 8, -3, 0.5f, 100 }, 6 },
        { 3, { -30, 4, 10, 200, 80, 6, 0, 100 }, { -20, 8, 3, 80, 200, 0, 4, 100 }, 7 },
        { 4, { 6, -24, 400, 0, 20, 0.3f, -3, 100 }, { 12, -18, 100, 4, 5, 0.8f, 0, 100 }, 7 },
        { 5, { 60, 3, 250, 100, 8000, 0 }, { 20, 10, 80, 100, 3000, -4 }, 3 },
        { 6, { 6, -6, 50, 100, 0, 100 }, { -6, 6, 80, 30, 3, 100 }, 5 },
        { 7, { -12, 60, 20, 100, 1, 6, 8, 100 }, { -30, 20, 5, 40, 3, 2, 3, 100 }, 7 },
        { 8, { 9000, -40, 9, 0, 1, 70, 100 }, { 5000, -30, 12, 0.3f, 3, 20, 100 }, 6 },
        { 9, { -6, 5, 100, 6, 100 }, { -3, 2, 30, 12, 100 }, 4 },
        { 10, { 180, 3500, -30, -30, -30, 3, 0, 100 }, { 400, 2000, -20, -36, -24, 6, 3, 100 }, 7 },
    };
    for (const auto& c : cases)
    {
        DynamicsEngine still (c.product), moving (c.product);
        still.prepare (48000.0, 512);
        moving.prepare (48000.0, 512);
        Programme programme (48000.0, 3);
        for (int i = 0; i < 48000; ++i)
        {
            const auto& values = i < 24000 ? c.before : c.after;
            auto jittered = values;
            jittered[(std::size_t) c.mixRow] = 101.0f + static_cast<float> (i & 1);
            const auto frame = programme.next();
            float stillLeft = frame.left, stillRight = frame.right, movingLeft = frame.left, movingRight = frame.right;
            still.process (stillLeft, stillRight, values.data());
            moving.process (movingLeft, movingRight, jittered.data());
            ASSERT_EQ (bits (stillLeft), bits (movingLeft)) << c.product << " frame " << i;
            ASSERT_EQ (bits (stillRight), bits (movingRight)) << c.product << " frame " << i;
            ASSERT_EQ (bits (still.gainReduction()), bits (moving.gainReduction())) << c.product << " frame " << i;
        }
    }
}

TEST (DynamicsFrame, AfterPrepareEverySectionIsDesignedEvenWhenOnlyOneRowMoves)
{
    // prepare() resets the filter sections, so the first frame after it must design all of them,
    // also when only one row differs from the values the engine saw before: the engine then
    // sounds exactly as a fresh one given the new values.
    for (int product = 2; product <= 20; ++product)
    {
        const auto descriptor = buildDynamicsDescriptor (product);
        std::vector<float> before ((std::size_t) descriptor.count), after;
        for (int row = 0; row < descriptor.count; ++row)
        {
            const auto& range = descriptor.specs[row];
            before[(std::size_t) row] = range.minimum + 0.3f * (range.maximum - range.minimum);
        }
        after = before;
        after[0] = descriptor.specs[0].minimum + 0.6f * (descriptor.specs[0].maximum - descriptor.specs[0].minimum);

        DynamicsEngine reused (product), fresh (product);
        reused.prepare (48000.0, 512);
        for (int i = 0; i < 100; ++i)
        {
            float left = 0.1f, right = -0.1f;
            reused.process (left, right, before.data());
        }
        reused.prepare (48000.0, 512);
        fresh.prepare (48000.0, 512);
        Programme programme (48000.0, 5);
        for (int i = 0; i < 4800; ++i)
        {
            const auto frame = programme.next();
            float reusedLeft = frame.left, reusedRight = frame.right, freshLeft = frame.left, freshRight = frame.right;
            reused.process (reusedLeft, reusedRight, after.data());
            fresh.process (freshLeft, freshRight, after.data());
            ASSERT_EQ (bits (reusedLeft), bits (freshLeft)) << "product " << product << " frame " << i;
            ASSERT_EQ (bits (reusedRight), bits (freshRight)) << "product " << product << " frame " << i;
        }
    }
}

TEST (DynamicsFrame, OnlyMovedRowsAreSanitisedAgainAndEachTakesEffect)
{
    // Mosaic has 13 rows, so its last rows are compared in a group that overlaps the one before.
    // With every band at 0 dB the bells pass the input exactly and the output is the input times
    // the Master gain (row 12, -24..12 dB, default 0), so each frame shows the sanitised Master; a
    // band row moved alone (to -0 dB, bitwise new) leaves it as it was.
    DynamicsEngine engine (16);
    engine.prepare (48000.0, 512);
    std::vector<float> values (13, 0.0f);
    const struct
    {
        int row;
        float raw, expectedMasterDb;
    } steps[] = {
        { 12, 0.0f, 0.0f },      { 12, -6.0f, -6.0f },    { 12, notANumber, 0.0f }, { 12, 1e9f, 12.0f },
        { 12, -infinity, 0.0f }, { 12, -100.0f, -24.0f }, { 9, -0.0f, -24.0f },     { 12, 3.0f, 3.0f },
    };
    for (const auto& step : steps)
    {
        values[(std::size_t) step.row] = step.raw;
        float left = 0.25f, right = -0.5f;
        engine.process (left, right, values.data());
        const double gain = std::pow (10.0, step.expectedMasterDb / 20.0);
        EXPECT_NEAR (left / 0.25, gain, 1e-6 * gain) << "row " << step.row << " = " << step.raw;
        EXPECT_NEAR (right / -0.5, gain, 1e-6 * gain) << "row " << step.row << " = " << step.raw;
    }
}

TEST (DynamicsFrame, MovedRowsMarkExactlyTheRowsWhoseBitsChanged)
{
    // Every row count up to 32, each row changed alone and together with the last row, by changes
    // a float comparison would miss or mistake (0 to -0, one NaN to another, a NaN kept) and by an
    // ordinary step. The values sit in arrays of exactly count floats, so a read past the last row
    // shows under the address sanitizer. Expected bits from a row-by-row comparison of the bits.
    const float changes[][2] = { { 0.0f, -0.0f }, { notANumber, -notANumber }, { notANumber, notANumber }, { 3.0f, 3.5f } };
    for (int count = 0; count <= maxParameters; ++count)
        for (const auto& change : changes)
            for (int row = 0; row < count; ++row)
                for (bool lastToo : { false, true })
                {
                    std::vector<float> previous ((std::size_t) count), raw ((std::size_t) count);
                    for (int i = 0; i < count; ++i)
                        previous[(std::size_t) i] = raw[(std::size_t) i] = static_cast<float> (i) - 7.25f;
                    previous[(std::size_t) row] = change[0];
                    raw[(std::size_t) row] = change[1];
                    if (lastToo)
                        raw[(std::size_t) count - 1] = 1e9f;
                    std::uint32_t expected = 0;
                    for (int i = 0; i < count; ++i)
                        if (bits (raw[(std::size_t) i]) != bits (previous[(std::size_t) i]))
                            expected |= 1u << i;
                    ASSERT_EQ (rowsThatDiffer (raw.data(), previous.data(), count), expected) << count << " rows, row " << row;
                    ASSERT_EQ (rowsThatDiffer (previous.data(), previous.data(), count), 0u) << count << " rows";
                }
}
