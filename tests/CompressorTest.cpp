#include "engines/dynamics/DynamicsMath.h"
#include "engines/dynamics/OspreyLevel.h"
#include "engines/dynamics/OspreyRelease.h"
#include "engines/dynamics/OspreyWarmth.h"
#include "support/DynamicsProbe.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>

// Kestrel, Harrier, Osprey, Shrike and Merlin: static gain laws, time constants, stereo link and
// what sets each apart, measured against laws written out here from their definitions.
using namespace dynamicsprobe;
using veksuite::DynamicsEngine;

namespace
{
enum Product
{
    kestrel = 2,
    harrier = 3,
    osprey = 4,
    shrike = 5,
    merlin = 10
};

// Kestrel detects its own output: y + 18 = (u + 18) / ratio above -18 dBFS, so the cut is
// (u + 18)(1 - 1/ratio).
double kestrelLaw (double inputDb, double ratio) { return inputDb > -18.0 ? (inputDb + 18.0) * (1.0 - 1.0 / ratio) : 0.0; }

// Osprey's ratio grows with the overshoot: 1.25:1 at 0 dB towards 5:1, through a 12 dB knee.
double ospreyLaw (double overshoot)
{
    const double ratio = (1.0 - std::exp (-std::max (overshoot, 0.0) / 18.0)) * 3.75 + 1.25;
    return knee (overshoot, 1.0 - 1.0 / ratio, 12.0);
}

// Shrike's Crush moves the threshold (-12 to -48 dB) and the ratio (4:1 to 40:1) through a 3 dB knee.
double shrikeLaw (double levelDb, double crush)
{
    return knee (levelDb + 12.0 + crush * 0.36, 1.0 - 1.0 / (crush * 0.36 + 4.0), 3.0);
}

struct StaticCase
{
    std::string name;
    int product;
    std::vector<float> values;
    Tone tone;
    double amplitudeDb;
    double expectedReductionDb;
    double fixedGainDb; // the output's gain apart from the reduction; NaN where a saturator follows
};

const double saturated = std::nan ("");

std::vector<StaticCase> staticCases()
{
    // Kestrel: Input 0, Iron 0, the default attack and a slow release. (Its loop is stable while
    // attack coefficient x ratio stays below about 2; faster attacks at high ratios oscillate.)
    const std::vector<float> kestrelRatio4 { 0, 0.2f, 1200, 4, 0, 0, 100 }, kestrelRatio10 { 0, 0.2f, 1200, 10, -6, 0, 100 };
    // Harrier: threshold -30, ratio 4, peak detection, side-chain high-pass 20 Hz, knee 6 (or hard).
    const std::vector<float> harrierSoft { -30, 4, 0.1f, 1500, 20, 6, 3, 100 }, harrierHard { -30, 4, 0.1f, 1500, 20, 0, 0, 100 };
    // Osprey: threshold -24, equal attack and recovery so the detector is the RMS.
    const std::vector<float> ospreyRms { 0, -24, 60, 0, 60, 0.3f, 0, 100 };
    const std::vector<float> shrikeCrush0 { 0, 0.1f, 1500, 100, 18000, 0 }, shrikeCrush100 { 100, 0.1f, 1500, 100, 18000, 0 };
    // Merlin: DC lies entirely in the low band; only its threshold is within reach.
    const std::vector<float> merlinLow { 1000, 12000, -30, 0, 0, 4, 2, 100 };
    const auto quarter = Tone::QuarterRate;
    const auto rmsDb = [] (double peakDb) { return detectedDb (Tone::QuarterRate, peakDb); };

    std::vector<StaticCase> cases;
    for (double level : { -30.0, -8.0, 2.0 })
        cases.push_back ({ "Kestrel ratio 4 at " + std::to_string (level), kestrel, kestrelRatio4, quarter, level,
                           kestrelLaw (rmsDb (level), 4.0), 0.0 });
    cases.push_back ({ "Kestrel ratio 10, 20 dB over", kestrel, kestrelRatio10, quarter, 2.0 + 3.0103, kestrelLaw (2.0, 10.0), -6.0 });
    for (double over : { -10.0, -2.0, 0.0, 10.0, 20.0 })
        cases.push_back ({ "Harrier knee 6, overshoot " + std::to_string (over), harrier, harrierSoft, quarter, -30.0 + over + 3.0103,
                           knee (over, 0.75, 6.0), 3.0 });
    for (double over : { -1.0, 2.0, 10.0 })
        cases.push_back ({ "Harrier hard knee, overshoot " + std::to_string (over), harrier, harrierHard, quarter, -30.0 + over + 3.0103,
                           knee (over, 0.75, 0.0), 0.0 });
    for (double over : { -10.0, -3.0, 0.0, 4.0, 10.0, 20.0, 30.0 })
        cases.push_back ({ "Osprey overshoot " + std::to_string (over), osprey, ospreyRms, quarter, -24.0 + over + 3.0103, ospreyLaw (over), saturated });
    for (double level : { -20.0, -12.0, -2.0, 8.0 })
        cases.push_back ({ "Shrike crush 0 at " + std::to_string (level), shrike, shrikeCrush0, quarter, level + 3.0103, shrikeLaw (level, 0.0), saturated });
    for (double level : { -50.0, -48.0, -38.0, -28.0 })
        cases.push_back ({ "Shrike crush 100 at " + std::to_string (level), shrike, shrikeCrush100, quarter, level + 3.0103, shrikeLaw (level, 100.0), saturated });
    for (double level : { -40.0, -31.0, -30.0, -20.0, -10.0 })
        cases.push_back ({ "Merlin low band at " + std::to_string (level), merlin, merlinLow, Tone::Dc, level, knee (level + 30.0, 0.75, 6.0), 2.0 });
    return cases;
}
} // namespace

TEST (CompressorStaticCurve, SteadyReductionFollowsEachGainLaw)
{
    for (const auto& c : staticCases())
    {
        auto engine = prepared (c.product);
        const auto steady = playSteady (engine, c.values.data(), c.tone, c.amplitudeDb, 2.0);
        EXPECT_NEAR (steady.reductionDb, c.expectedReductionDb, 0.1) << c.name;
        if (! std::isnan (c.fixedGainDb))
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_NEAR (steady.gainDb[channel], c.fixedGainDb - c.expectedReductionDb, 0.1) << c.name << " channel " << channel;
    }
}

TEST (CompressorStaticCurve, OspreyRatioGrowsWithTheProgrammeLevel)
{
    // Two programmes 10 and 30 dB over the threshold: the effective ratio (overshoot over what is
    // left of it) is about 2.8:1 on the first and 4.3:1 on the second; a fixed-ratio law could
    // not give both.
    const std::vector<float> values { 0, -24, 60, 0, 60, 0.3f, 0, 100 };
    double ratios[2];
    const double overshoots[2] = { 10.0, 30.0 };
    for (int i = 0; i < 2; ++i)
    {
        auto engine = prepared (osprey);
        const auto steady = playSteady (engine, values.data(), Tone::QuarterRate, -24.0 + overshoots[i] + 3.0103, 2.0);
        ratios[i] = overshoots[i] / (overshoots[i] - steady.reductionDb);
        const double expectedRatio = overshoots[i] / (overshoots[i] - ospreyLaw (overshoots[i]));
        EXPECT_NEAR (ratios[i], expectedRatio, 0.02 * expectedRatio) << overshoots[i];
    }
    EXPECT_GT (ratios[1], ratios[0] + 1.0);
}

TEST (CompressorTimeConstants, AttackAndReleaseReachSixtyThreePercentOnTime)
{
    // DC or quarter-rate steps: the detector moves exponentially between two known levels; the
    // meter reaches the law's value at 63 % of that move after one time constant.
    struct Case
    {
        const char* name;
        int product;
        std::vector<float> values;
        Tone tone;
        double fromDb, toDb, expectedMs;
        std::function<double (double)> law; // detected level (dB) to reduction
    };
    const auto harrierLaw = [] (double level) { return knee (level + 30.0, 0.75, 6.0); };
    const auto shrikeAt0 = [] (double level) { return shrikeLaw (level, 0.0); };
    const auto merlinLowLaw = [] (double level) { return knee (level + 30.0, 0.75, 6.0); };
    const Case cases[] = {
        { "Harrier attack", harrier, { -30, 4, 10, 200, 20, 6, 0, 100 }, Tone::QuarterRate, -50, -6, 10.0, harrierLaw },
        { "Harrier release", harrier, { -30, 4, 10, 200, 20, 6, 0, 100 }, Tone::QuarterRate, -6, -24, 200.0, harrierLaw },
        { "Harrier slow attack", harrier, { -30, 4, 80, 1000, 20, 6, 0, 100 }, Tone::QuarterRate, -50, -6, 80.0, harrierLaw },
        { "Shrike attack", shrike, { 0, 3, 250, 100, 8000, 0 }, Tone::QuarterRate, -40, 3, 3.0, shrikeAt0 },
        { "Shrike sustain", shrike, { 0, 3, 250, 100, 8000, 0 }, Tone::QuarterRate, 3, -15, 250.0, shrikeAt0 },
        { "Merlin low attack", merlin, { 1000, 12000, -30, 0, 0, 4, 0, 100 }, Tone::Dc, -50, -6, 20.0, merlinLowLaw },
        { "Merlin low release", merlin, { 1000, 12000, -30, 0, 0, 4, 0, 100 }, Tone::Dc, -6, -24, 200.0, merlinLowLaw },
    };
    for (const auto& c : cases)
    {
        auto engine = prepared (c.product);
        const auto meter = meterOverSteps (engine, c.values.data(), c.tone, { { c.fromDb, 3.0 }, { c.toDb, 2.0 } });
        const double from = amplitude (detectedDb (c.tone, c.fromDb)), to = amplitude (detectedDb (c.tone, c.toDb));
        const double target = c.law (decibels (from + (to - from) * (1.0 - std::exp (-1.0))));
        EXPECT_NEAR (millisecondsUntil (meter, static_cast<std::size_t> (3.0 * rate), target), c.expectedMs, 0.05 * c.expectedMs) << c.name;
    }
}

TEST (CompressorStereoLink, SignalInOneChannelReducesBothByTheSameGain)
{
    // The right channel carries the left's tone 80 dB down: it cannot move any detector, yet it
    // must be reduced by exactly the left channel's gain.
    struct Case
    {
        const char* name;
        int product;
        std::vector<float> values;
        double amplitudeDb, fixedGainDb;
    };
    const Case cases[] = {
        { "Kestrel", kestrel, { 0, 0.2f, 100, 4, 0, 0, 100 }, 0.0, 0.0 },
        { "Harrier", harrier, { -30, 4, 10, 200, 20, 6, 0, 100 }, -6.0, 0.0 },
        { "Merlin", merlin, { 1000, 12000, -30, 0, 0, 4, 0, 100 }, -6.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto engine = prepared (c.product);
        const auto steady = playSteady (engine, c.values.data(), c.product == merlin ? Tone::Dc : Tone::QuarterRate, c.amplitudeDb, 1.0, 1e-4);
        ASSERT_GT (steady.reductionDb, 3.0) << c.name;
        EXPECT_NEAR (steady.gainDb[1], steady.gainDb[0], 0.01) << c.name;
        EXPECT_NEAR (steady.gainDb[1], c.fixedGainDb - steady.reductionDb, 0.1) << c.name;
    }

    // Osprey and Shrike saturate the loud channel, so their quiet channel is checked against the
    // meter alone: Osprey through Drive and Output, Shrike through its automatic make-up.
    auto ospreyEngine = prepared (osprey);
    const std::vector<float> ospreyValues { 6, -24, 60, 0, 60, 0.0f, -3, 100 };
    const auto ospreySteady = playSteady (ospreyEngine, ospreyValues.data(), Tone::Dc, -6.0, 1.0, 1e-4);
    ASSERT_GT (ospreySteady.reductionDb, 3.0);
    EXPECT_NEAR (ospreySteady.gainDb[1], 6.0 - 3.0 - ospreySteady.reductionDb, 0.1);

    auto shrikeEngine = prepared (shrike);
    const std::vector<float> shrikeValues { 50, 3, 250, 100, 18000, 0 };
    const auto shrikeSteady = playSteady (shrikeEngine, shrikeValues.data(), Tone::Dc, -6.0, 1.0, 1e-4);
    ASSERT_GT (shrikeSteady.reductionDb, 3.0);
    EXPECT_NEAR (shrikeSteady.gainDb[1], 50 * 0.24 - shrikeSteady.reductionDb, 0.1);
}

namespace
{
// Kestrel's frame written out from its definition, its gain law, curve and blend in long double;
// the envelope step and the fixed gains of the knobs in float, as defined. The feedback loop would
// carry every rounding on to later frames, so the model runs each frame from the envelope the
// engine holds and checks the engine's step towards the previous frame's peak separately.
class KestrelModel
{
public:
    struct Result
    {
        long double left, right, wetLeft, wetRight, reduction;
    };

    // The envelope the engine should reach from `previous`, following this model's last peak.
    float nextEnvelope (float previous, const float* p) const
    {
        const float k = coefficient (peak > previous ? p[1] : p[2]);
        const float e = previous + k * (peak - previous);
        return std::fabs (e) < 1e-25f ? 0.0f : e;
    }

    // The frame from the envelope e; its exact gain-reduced peak, rounded to float, is the next
    // frame's detector input.
    Result process (float left, float right, float e, const float* p)
    {
        const float gIn = std::pow (10.0f, p[0] * 0.05f), out = std::pow (10.0f, p[4] * 0.05f);
        const float u[2] = { gIn * left, gIn * right };
        const long double level = 20.0L * log10l (std::max (e, 1e-12f));
        long double r = (-18.0L - level) * (p[3] - 1.0L);
        r = r >= 0.0L ? 0.0L : std::max (r, -72.0L);
        const long double g = powl (10.0L, r / 20.0L), m = p[6] * 0.01L;
        const float inputs[2] = { left, right };
        long double results[2], wet[2];
        for (int c = 0; c < 2; ++c)
        {
            const long double y = u[c] * g, s = tanhl (1.8L * y) / 1.8L;
            wet[c] = (y + (s - y) * p[5]) * out;
            results[c] = inputs[c] + (wet[c] - inputs[c]) * m;
        }
        peak = static_cast<float> (std::max (std::fabs (u[0] * g), std::fabs (u[1] * g)));
        return { results[0], results[1], wet[0], wet[1], -r };
    }

private:
    static float coefficient (float ms) { return static_cast<float> (-std::expm1 (-1.0 / (static_cast<double> (ms) * rate * 0.001))); }

    float peak = 0.0f;
};
} // namespace

TEST (Kestrel, FollowsItsDefinitionFrameByFrame)
{
    // Programme material with every knob moving, including Iron and Mix, through the threshold,
    // the knee of the attack and release and the -72 dB limit. Every output sample is within a few
    // float roundings of the exact value (counted on the input and the processed signal it is mixed
    // from), the envelope within a few roundings of its defined step towards the exact peak (which
    // catches a detector that listens anywhere but the compressed output), and the meter within a
    // few units in the last place of a level (2e-5 dB).
    auto engine = prepared (kestrel);
    KestrelModel model;
    Programme programme (rate, 9);
    const long double roundings = 8.0L * FLT_EPSILON / 2.0L;
    long double worstSample = 0.0L, worstEnvelope = 0.0L, worstReduction = 0.0L;
    int reducingFrames = 0, limitedFrames = 0;
    for (int i = 0; i < static_cast<int> (4.0 * rate); ++i)
    {
        const double t = i / rate;
        const float values[7] = { static_cast<float> (12.0 + 24.0 * std::sin (0.7 * t)), static_cast<float> (2.5 + 2.4 * std::sin (1.3 * t)),
                                  static_cast<float> (600.0 + 580.0 * std::sin (0.9 * t)), static_cast<float> (11.0 + 9.0 * std::sin (0.5 * t)),
                                  -6.0f, static_cast<float> (0.5 + 0.5 * std::sin (2.1 * t)), static_cast<float> (50.0 + 50.0 * std::cos (0.4 * t)) };
        const auto frame = programme.next();
        const float expectedEnvelope = model.nextEnvelope (engine.envelopeOf (0), values);
        float left = frame.left, right = frame.right;
        engine.process (left, right, values);
        const float envelope = engine.envelopeOf (0);
        const auto expected = model.process (frame.left, frame.right, envelope, values);

        worstEnvelope = std::max (worstEnvelope, std::fabs (envelope - expectedEnvelope) / (expectedEnvelope * roundings + 1e-30L));
        const long double outputs[2] = { left, right }, inputs[2] = { frame.left, frame.right };
        const long double exact[2] = { expected.left, expected.right }, wet[2] = { expected.wetLeft, expected.wetRight };
        for (int c = 0; c < 2; ++c)
            worstSample = std::max (worstSample, std::fabs (outputs[c] - exact[c]) / ((std::fabs (inputs[c]) + std::fabs (wet[c])) * roundings + 1e-30L));
        worstReduction = std::max (worstReduction, std::fabs (engine.gainReduction() - expected.reduction));
        reducingFrames += expected.reduction > 6.0L;
        limitedFrames += expected.reduction == 72.0L;
    }
    EXPECT_LE (worstSample, 1.0L);
    EXPECT_LE (worstEnvelope, 1.0L);
    EXPECT_LE (worstReduction, 2e-5L);
    EXPECT_GT (reducingFrames, static_cast<int> (rate));
    EXPECT_GT (limitedFrames, 0);
    std::ostringstream worst;
    worst << std::setprecision (3) << "samples " << static_cast<double> (worstSample) << ", envelope " << static_cast<double> (worstEnvelope)
          << " of their bounds; meter " << static_cast<double> (worstReduction) << " dB";
    ::testing::Test::RecordProperty ("worstCase", worst.str());
}

TEST (Kestrel, IronBlendsTheTanhCurve)
{
    // Input 0 dB and a peak too low to be compressed (the detector stays below -18 dBFS only for a
    // single frame): a full-scale first sample meets the curve directly.
    for (const float iron : { 0.0f, 0.5f, 1.0f })
    {
        auto engine = prepared (kestrel);
        const float values[7] = { 0, 0.2f, 100, 4, 0, iron, 100 };
        float left = 1.0f, right = -1.0f;
        engine.process (left, right, values);
        const float curve = std::tanh (1.8f) / 1.8f; // about 0.5260
        EXPECT_FLOAT_EQ (left, 1.0f + (curve - 1.0f) * iron) << iron;
        EXPECT_FLOAT_EQ (right, -left) << iron;
    }
}

TEST (Harrier, SideChainFilterNeverReachesTheAudio)
{
    // Ratio 1 compresses nothing whatever the detector hears: the output is the input times Makeup.
    auto engine = prepared (harrier);
    const float values[8] = { -48, 1, 0.1f, 30, 500, 0, 6, 100 };
    Programme programme (rate, 4);
    const float makeup = std::pow (10.0f, 6.0f * 0.05f);
    for (int i = 0; i < 24000; ++i)
    {
        const auto frame = programme.next();
        float left = frame.left, right = frame.right;
        engine.process (left, right, values);
        ASSERT_FLOAT_EQ (left, frame.left * makeup) << i;
        ASSERT_FLOAT_EQ (right, frame.right * makeup) << i;
    }
    EXPECT_EQ (engine.gainReduction(), 0.0f);
}

TEST (Osprey, LoudProgrammeRecoversMoreSlowly)
{
    // The same 8 dB overshoot from a quiet programme (Drive 0 into -24 dB: level 0.16) and from a
    // loud one (Drive 24 into 0 dB: level 2.5), then silence. The reduction law and the detector's
    // fall are the same; only the programme level differs, and it stretches the recovery by
    // (level + 1), so the loud programme's reduction takes longer to halve.
    const std::vector<float> quiet { 0, -24, 60, 0, 1, 0.3f, 0, 100 }, loud { 24, 0, 60, 0, 1, 0.3f, 0, 100 };
    double halfTimes[2];
    const std::vector<float>* programmes[2] = { &quiet, &loud };
    for (int i = 0; i < 2; ++i)
    {
        auto engine = prepared (osprey);
        const auto meter = meterOverSteps (engine, programmes[i]->data(), Tone::Dc, { { -16.0, 3.0 }, { -INFINITY, 3.0 } });
        const auto stop = static_cast<std::size_t> (3.0 * rate);
        ASSERT_NEAR (meter[stop - 1], ospreyLaw (8.0), 0.1);
        halfTimes[i] = millisecondsUntil (meter, stop, meter[stop - 1] * 0.5);
    }
    EXPECT_GT (halfTimes[1], 1.5 * halfTimes[0]);
}

TEST (Osprey, WarmthSmoothingLosesHighsAsItsFilterDoes)
{
    // Quiet signals see tanh as a straight line; what is left is the two 0.65 smoothing steps, the
    // filter (0.76375 + 0.11375 z^-1) / (1 - 0.1225 z^-1): 0 dB at DC, about -0.5, -1.7 and -4.4 dB
    // at 5, 10 and 20 kHz.
    for (const double frequency : { 100.0, 5000.0, 10000.0, 20000.0 })
    {
        auto engine = prepared (osprey);
        const float values[8] = { 0, 0, 400, 0, 20, 0.3f, 0, 100 };
        const double gainDb = sineGainDb (engine, values, frequency, 0.001f);
        const double w = 2.0 * pi * frequency / rate;
        const double numerator = std::hypot (0.76375 + 0.11375 * std::cos (w), -0.11375 * std::sin (w));
        const double denominator = std::hypot (1.0 - 0.1225 * std::cos (w), 0.1225 * std::sin (w));
        EXPECT_NEAR (gainDb, decibels (numerator / denominator), 0.02) << frequency;
    }
}

TEST (Osprey, WarmthKernelsAgreeBitForBitAndFollowTheLibraryTanh)
{
    // Every kernel this processor runs gives the portable kernel's bits, and that one follows the
    // stage written out with std::tanh in long double: small, moderate and saturating samples
    // (beyond the +-20 where the curve is limited), k over Warmth's whole range.
    const auto kernels = veksuite::ospreyWarmthKernels();
    std::mt19937_64 random (12);
    std::uniform_real_distribution<double> unit (-1.0, 1.0), warmth (0.0, 1.0);
    double worstError = 0.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double scale = std::ldexp (1.0, static_cast<int> (random() % 40) - 34); // 2^-34 to 2^5
        const double previous = scale * unit (random), y = scale * unit (random), z = scale * unit (random);
        const double k = warmth (random) * 3.0 + 1.0;
        const veksuite::Lanes portable = kernels[0] ({ previous, -y }, { y, previous }, { z, -z }, k, 1.0 / k);
        for (std::size_t kernel = 1; kernel < kernels.size(); ++kernel)
        {
            const veksuite::Lanes other = kernels[kernel] ({ previous, -y }, { y, previous }, { z, -z }, k, 1.0 / k);
            ASSERT_EQ (std::memcmp (&portable, &other, sizeof (portable)), 0) << "kernel " << kernel << " at " << i;
        }
        const auto stage = [k] (long double last, long double before, long double now) {
            last += (std::tanh ((before + now) * 0.5L * k) / k - last) * 0.65L;
            return last + (std::tanh (now * k) / k - last) * 0.65L;
        };
        const long double expected[2] = { stage (z, previous, y), stage (-z, -y, previous) };
        const double got[2] = { portable.first(), portable.second() };
        for (int lane = 0; lane < 2; ++lane)
            worstError = std::max (worstError, static_cast<double> (std::fabs (got[lane] - expected[lane]) / scale));
    }
    EXPECT_LT (worstError, 8.0 * DBL_EPSILON); // relative to the inputs' scale
}

TEST (Osprey, WarmthKernelsSaturateAlikeOnHostileSamples)
{
    // Infinite, not-a-number and huge samples: every kernel limits the curve's arguments the
    // same way (a NaN counts as the lower limit), so all give the same finite output.
    const double inf = HUGE_VAL, nan = std::nan ("");
    const auto kernels = veksuite::ospreyWarmthKernels();
    for (const double hostile : { inf, -inf, nan, 1e300, -1e300 })
        for (const double other : { 0.0, 0.5, -inf })
        {
            const veksuite::Lanes portable = kernels[0] ({ hostile, other }, { other, hostile }, { 0.25, -0.25 }, 2.5, 1.0 / 2.5);
            EXPECT_TRUE (std::isfinite (portable.first()) && std::isfinite (portable.second())) << hostile << " " << other;
            for (std::size_t kernel = 1; kernel < kernels.size(); ++kernel)
            {
                const veksuite::Lanes wide = kernels[kernel] ({ hostile, other }, { other, hostile }, { 0.25, -0.25 }, 2.5, 1.0 / 2.5);
                EXPECT_EQ (std::memcmp (&portable, &wide, sizeof (portable)), 0) << "kernel " << kernel << " at " << hostile << " " << other;
            }
        }
}

TEST (Osprey, DetectorLevelAndMuFollowTheirDefinitions)
{
    // Over every mean square the detector can hold (its 1e-24 floor to the 1e4 bound) and the
    // Threshold's range: the level within 1e-10 dB of 10 log10 e, the power e^(-c) within 1e-10
    // relative, and mu within half a float unit of exp(-max(o, 0) / 18) for the exact overshoot o,
    // all in long double. (The float steps of the definition, o rounded to float and then a float
    // exp, are up to a unit away.)
    const long double c = 10.0L / (18.0L * logl (10.0L));
    double worstLevel = 0.0, worstPower = 0.0, worstMuUlps = 0.0;
    for (const float threshold : { -36.0f, -23.7f, -12.0f, -0.3f, 0.0f })
        for (double meanSquare = 1e-24; meanSquare <= 1e4; meanSquare *= 1.0011)
        {
            const float e = static_cast<float> (meanSquare);
            const auto detector = veksuite::ospreyDetector (e);
            const long double level = 10.0L * log10l (e), overshoot = level - threshold;
            worstLevel = std::max (worstLevel, static_cast<double> (std::fabs (detector.levelDb - level)));
            worstPower = std::max (worstPower, static_cast<double> (std::fabs (detector.muPower / powl (e, -c) - 1.0L)));
            const long double exact = expl (-std::max (overshoot, 0.0L) / 18.0L);
            const float mu = veksuite::ospreyMu (detector, veksuite::ospreyThresholdFactor (threshold));
            const float nearest = static_cast<float> (exact);
            worstMuUlps = std::max (worstMuUlps, static_cast<double> (std::fabs (mu - exact) / (nearest - std::nextafter (nearest, 0.0f))));
            if (overshoot <= 0.0L)
                ASSERT_EQ (mu, 1.0f) << e << " " << threshold;
        }
    EXPECT_LT (worstLevel, 1e-10);
    EXPECT_LT (worstPower, 1e-10);
    EXPECT_LT (worstMuUlps, 0.51);
}

TEST (Osprey, ReleaseCoefficientIsTheCorrectlyRoundedFollowerCoefficient)
{
    // Over every release time the programme level can stretch Recovery to (60 ms to 101 x 2 s)
    // and the rates from the lowest to 192 kHz: within half a float unit of 1 - exp(-1 / (T fs
    // 0.001)) computed in long double, as the library-based followerCoefficient is.
    double worstUlps = 0.0, libraryUlps = 0.0;
    for (const double sampleRate : { veksuite::ospreyLowestRate, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (double time = veksuite::ospreyShortestRelease; time < 101.0 * 2000.0; time *= 1.0001)
        {
            const float timeMs = static_cast<float> (time);
            const long double exact = -expm1l (-1.0L / (static_cast<long double> (timeMs) * sampleRate * 0.001L));
            const auto ulps = [exact] (float value) {
                const float nearest = static_cast<float> (exact);
                return static_cast<double> (std::fabs (value - exact) / (std::nextafter (nearest, INFINITY) - nearest));
            };
            worstUlps = std::max (worstUlps, ulps (veksuite::ospreyReleaseCoefficient (timeMs, sampleRate)));
            libraryUlps = std::max (libraryUlps, ulps (veksuite::followerCoefficient (timeMs, sampleRate)));
        }
    EXPECT_LT (worstUlps, 0.5 + 1e-6);
    EXPECT_LT (libraryUlps, 0.5 + 1e-6);

    // The series holds only while Recovery (row 2) cannot be set below the shortest time.
    const auto descriptor = veksuite::buildDynamicsDescriptor (osprey);
    EXPECT_EQ (std::string (descriptor.specs[2].id), "recovery");
    EXPECT_GE (descriptor.specs[2].minimum, veksuite::ospreyShortestRelease);
}

TEST (Osprey, GainStepPiecesFollowTheirDefinitions)
{
    // The gain's share of one follower step, e^z by a short series over its whole range, within
    // 3e-11 relative of expl; and the release coefficient as the gain takes it, before its
    // rounding to float, within 1e-15 relative of 1 - exp(-1 / (T fs 0.001)) in long double.
    double worstExp = 0.0;
    for (double z = -1.0 / 200.0; z <= 1.0 / 200.0; z += 1.0 / 65536.0)
        worstExp = std::max (worstExp, static_cast<double> (std::fabs (veksuite::ospreySmallExp (z) / expl (z) - 1.0L)));
    EXPECT_LT (worstExp, 3e-11);

    double worstCoefficient = 0.0;
    for (const double sampleRate : { veksuite::ospreyLowestRate, 44100.0, 192000.0 })
        for (double time = veksuite::ospreyShortestRelease; time < 101.0 * 2000.0; time *= 1.001)
        {
            const float timeMs = static_cast<float> (time);
            const long double exact = -expm1l (-1.0L / (static_cast<long double> (timeMs) * sampleRate * 0.001L));
            worstCoefficient = std::max (worstCoefficient, static_cast<double> (std::fabs (veksuite::ospreyReleaseCoefficientInDouble (timeMs, sampleRate) / exact - 1.0L)));
        }
    EXPECT_LT (worstCoefficient, 1e-15);
}

namespace
{
// Osprey written out from its definition, every value derived from the knobs on every frame: the
// gains, the three followers and the release coefficient step by step in float (they are float
// state as defined), the gain law, the gain, the warmth stage and the output in long double.
class OspreyModel
{
public:
    explicit OspreyModel (double sampleRate) : rate (sampleRate) {}

    // One frame: the output pair and the reduction in dB.
    std::array<long double, 3> next (float left, float right, const float* p)
    {
        const float drive = std::pow (10.0f, p[0] * 0.05f), balance = std::pow (10.0f, p[3] * 0.5f * 0.05f);
        const float u[2] = { balance * drive * left, (drive / balance) * right };
        const float meanSquare = std::min (0.5f * (u[0] * u[0] + u[1] * u[1]), 1.0e4f);
        const float attack = coefficient (p[4]);
        detector = follow (detector, meanSquare, attack, coefficient (p[2]));
        programme = follow (programme, std::sqrt (detector), coefficient (100.0f), coefficient (3.0f * p[2]));

        // 20 log10 of the root is 10 log10 of the mean square.
        const long double overshoot = 10.0L * log10l (std::max (detector, 1e-24f)) - p[1];
        const long double mu = expl (-std::max (overshoot, 0.0L) / 18.0L);
        const long double slope = 1.0L - 1.0L / ((1.0L - mu) * 3.75L + 1.25L);
        long double target = 0.0L;
        if (overshoot >= 6.0L)
            target = slope * overshoot;
        else if (overshoot > -6.0L)
            target = slope * (overshoot + 6.0L) * (overshoot + 6.0L) / 24.0L;
        reduction = follow (reduction, static_cast<float> (target), attack, coefficient ((programme + 1.0f) * p[2]));
        const long double g = powl (10.0L, -reduction / 20.0L);

        const long double k = p[5] * 3.0L + 1.0L, outputGain = powl (10.0L, p[6] / 20.0L);
        std::array<long double, 3> result { 0.0L, 0.0L, reduction };
        const float inputs[2] = { left, right };
        for (int c = 0; c < 2; ++c)
        {
            const long double y = u[c] * g;
            z[c] += (tanhl ((previous[c] + y) * 0.5L * k) / k - z[c]) * 0.65L;
            z[c] += (tanhl (y * k) / k - z[c]) * 0.65L;
            previous[c] = y;
            result[(std::size_t) c] = inputs[c] + (z[c] * outputGain - inputs[c]) * (p[7] * 0.01L);
        }
        return result;
    }

private:
    float coefficient (float ms) const
    {
        return static_cast<float> (-std::expm1 (-1.0 / (std::max (static_cast<double> (ms), 0.001) * rate * 0.001)));
    }

    static float follow (float envelope, float towards, float rising, float falling)
    {
        envelope += (towards > envelope ? rising : falling) * (towards - envelope);
        return std::fabs (envelope) < 1e-25f ? 0.0f : envelope;
    }

    double rate;
    float detector = 0.0f, programme = 0.0f, reduction = 0.0f;
    long double previous[2] = {}, z[2] = {};
};
} // namespace

TEST (Osprey, FollowsItsDefinitionFrameByFrame)
{
    // The programme (bursts, a sweep, silence, ...) at settings across the knobs' ranges, loud
    // enough to push the law from below its knee to far above it, and once with Threshold and
    // Attack moving on every frame. Every output sample is within a few float roundings of the
    // exact value: two of the input (the mix) and eight of the output's recent peak (the warmth
    // stage carries earlier samples); the meter within 2e-5 dB.
    struct Case
    {
        std::vector<float> values;
        bool moving;
    };
    const Case cases[] {
        { { 6, -24, 400, 0, 20, 0.3f, -3, 100 }, false },
        { { 24, -36, 60, 6, 1, 1, 0, 100 }, false },
        { { 18, -6, 2000, -6, 100, 0, 18, 100 }, false },
        { { 12, -12, 150, 3, 5, 0.6f, -12, 40 }, false },
        { { 12, -12, 150, 3, 5, 0.6f, -12, 100 }, true },
    };
    const long double rounding = FLT_EPSILON / 2.0L;
    for (const auto& c : cases)
    {
        auto engine = prepared (osprey);
        OspreyModel model (rate);
        Programme programme (rate, 9);
        auto values = c.values;
        long double worstSample = 0.0L, worstReduction = 0.0L, largestReduction = 0.0L, recentPeak[2] = {};
        for (int i = 0; i < 3 * 48000; ++i)
        {
            if (c.moving)
            {
                const float sweep = static_cast<float> (i % 4800) / 4800.0f;
                values[1] = -36.0f + 36.0f * sweep;
                values[4] = 1.0f + 40.0f * sweep;
            }
            const auto frame = programme.next();
            float left = frame.left, right = frame.right;
            engine.process (left, right, values.data());
            const auto expected = model.next (frame.left, frame.right, values.data());
            const float outputs[2] = { left, right }, inputs[2] = { frame.left, frame.right };
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& peak = recentPeak[channel];
                peak = std::max (std::fabs (expected[(std::size_t) channel]), peak * 0.999L);
                const long double bound = (2.0L * std::fabs (inputs[channel]) + 8.0L * peak) * rounding + 1e-20L;
                worstSample = std::max (worstSample, std::fabs (outputs[channel] - expected[(std::size_t) channel]) / bound);
            }
            worstReduction = std::max (worstReduction, std::fabs (engine.gainReduction() - expected[2]));
            largestReduction = std::max (largestReduction, expected[2]);
        }
        EXPECT_LE (worstSample, 1.0L) << "drive " << values[0] << ", threshold " << values[1];
        EXPECT_LE (worstReduction, 2e-5L) << "drive " << values[0] << ", threshold " << values[1];
        EXPECT_GT (largestReduction, 6.0L) << "drive " << values[0] << ", threshold " << values[1];
    }
}

TEST (Shrike, BlendMixesDryAndCrushedInParallel)
{
    // Blend 0 is the dry input exactly, 100 the crushed signal alone, and any blend in between the
    // straight mix of the two.
    const std::vector<float> crushed { 60, 3, 250, 100, 8000, 0 };
    auto dryEngine = prepared (shrike), wetEngine = prepared (shrike), blendEngine = prepared (shrike);
    auto dry = crushed, blend = crushed;
    dry[3] = 0.0f;
    blend[3] = 30.0f;
    Programme programme (rate, 5);
    for (int i = 0; i < 48000; ++i)
    {
        const auto frame = programme.next();
        float dl = frame.left, dr = frame.right, wl = frame.left, wr = frame.right, bl = frame.left, br = frame.right;
        dryEngine.process (dl, dr, dry.data());
        wetEngine.process (wl, wr, crushed.data());
        blendEngine.process (bl, br, blend.data());
        ASSERT_EQ (dl, frame.left);
        ASSERT_EQ (dr, frame.right);
        ASSERT_NEAR (bl, frame.left + (wl - frame.left) * 0.3f, 1e-6f) << i;
        ASSERT_NEAR (br, frame.right + (wr - frame.right) * 0.3f, 1e-6f) << i;
    }
}

TEST (Shrike, QuietInputGetsTheAutomaticMakeUp)
{
    // Well below the threshold Crush only adds its make-up (0.24 dB per %) before the tone filter.
    for (const float crush : { 0.0f, 50.0f, 100.0f })
    {
        auto engine = prepared (shrike);
        const float values[6] = { crush, 3, 250, 100, 18000, 0 };
        const auto steady = playSteady (engine, values, Tone::Dc, -70.0, 0.5);
        EXPECT_EQ (steady.reductionDb, 0.0);
        EXPECT_NEAR (steady.gainDb[0], crush * 0.24, 0.01) << crush;
    }
}

namespace
{
// Shrike written out from its definition: the envelope step by step in float (as defined), the
// gain law, curve, cookbook low-pass and blend in long double.
class ShrikeModel
{
public:
    ShrikeModel (const std::vector<float>& values, double sampleRate)
        : crush (values[0]), attack (coefficient (values[1], sampleRate)), release (coefficient (values[2], sampleRate)),
          blend (values[3] * 0.01f), outputGain (powl (10.0L, values[5] / 20.0L))
    {
        const long double f = std::min (std::max (5.0L, static_cast<long double> (values[4])), 0.45L * sampleRate);
        const long double w0 = 2.0L * 3.141592653589793238462643383279L * f / sampleRate, c = cosl (w0), alpha = sinl (w0) / (2.0L * 0.707L);
        const long double a0 = 1.0L + alpha;
        b0 = b2 = (1.0L - c) / 2.0L / a0;
        b1 = (1.0L - c) / a0;
        a1 = -2.0L * c / a0;
        a2 = (1.0L - alpha) / a0;
    }

    // One frame: the output pair and the reduction in dB.
    std::array<long double, 3> next (float left, float right)
    {
        const float peak = std::max (std::fabs (left), std::fabs (right));
        envelope += (peak > envelope ? attack : release) * (peak - envelope);
        envelope = std::fabs (envelope) < 1e-25f ? 0.0f : envelope;

        const long double level = 20.0L * log10l (std::max (envelope, 1e-12f));
        const long double overshoot = level - (-12.0L - crush * 0.36L), slope = 1.0L - 1.0L / (crush * 0.36L + 4.0L);
        long double reduction = 0.0L;
        if (overshoot >= 1.5L)
            reduction = slope * overshoot;
        else if (overshoot > -1.5L)
            reduction = slope * (overshoot + 1.5L) * (overshoot + 1.5L) / 6.0L;
        const long double g = powl (10.0L, (crush * 0.24L - reduction) / 20.0L);

        std::array<long double, 3> result { 0.0L, 0.0L, reduction };
        const float inputs[2] = { left, right };
        for (int c = 0; c < 2; ++c)
        {
            const long double y = tanhl (1.5L * g * inputs[c]) / 1.5L;
            const long double filtered = b0 * y + z1[c];
            z1[c] = b1 * y - a1 * filtered + z2[c];
            z2[c] = b2 * y - a2 * filtered;
            result[(std::size_t) c] = inputs[c] + (filtered * outputGain - inputs[c]) * blend;
        }
        return result;
    }

private:
    static float coefficient (float ms, double sampleRate)
    {
        return static_cast<float> (-std::expm1 (-1.0 / (std::max (static_cast<double> (ms), 0.001) * sampleRate * 0.001)));
    }

    float crush, attack, release, blend;
    long double outputGain, b0, b1, b2, a1, a2;
    float envelope = 0.0f;
    long double z1[2] = {}, z2[2] = {};
};
} // namespace

TEST (Shrike, FollowsItsDefinitionFrameByFrame)
{
    // Bursts decaying through the knee, a sweep, silence and more, at settings across the knobs'
    // ranges. Every output sample is within a few float roundings of the exact value, counted on
    // the input and on the output's recent peak (the filter carries earlier samples' roundings),
    // and the meter within a few units in the last place of a level (2e-5 dB).
    const std::vector<std::vector<float>> settings {
        { 0, 0.1f, 50, 100, 18000, 0 },
        { 60, 3, 250, 100, 8000, -6 },
        { 100, 0.5f, 30, 40, 2000, 12 },
        { 35, 10, 1000, 75, 500, 3 },
    };
    const long double roundings = 8.0L * FLT_EPSILON / 2.0L;
    for (const auto& values : settings)
    {
        auto engine = prepared (shrike);
        ShrikeModel model (values, rate);
        Programme programme (rate, 9);
        long double worstSample = 0.0L, worstReduction = 0.0L, recentPeak[2] = {};
        for (int i = 0; i < 3 * 48000; ++i)
        {
            const auto frame = programme.next();
            float left = frame.left, right = frame.right;
            engine.process (left, right, values.data());
            const auto expected = model.next (frame.left, frame.right);
            const float outputs[2] = { left, right }, inputs[2] = { frame.left, frame.right };
            for (int c = 0; c < 2; ++c)
            {
                recentPeak[c] = std::max (std::fabs (expected[(std::size_t) c]), recentPeak[c] * 0.999L);
                const long double bound = (std::fabs (inputs[c]) + recentPeak[c]) * roundings + 1e-20L;
                worstSample = std::max (worstSample, std::fabs (outputs[c] - expected[(std::size_t) c]) / bound);
            }
            worstReduction = std::max (worstReduction, std::fabs (engine.gainReduction() - expected[2]));
        }
        EXPECT_LE (worstSample, 1.0L) << "crush " << values[0];
        EXPECT_LE (worstReduction, 2e-5L) << "crush " << values[0];
    }
}

TEST (Merlin, BandsSumToTheInputWhenNothingCompresses)
{
    // Ratio 1, or thresholds above the material, with Makeup 0: the complementary split gives the
    // input back within float rounding, whatever the crossovers (also the high one below the low).
    const std::vector<std::vector<float>> settings {
        { 180, 3500, -48, -48, -48, 1, 0, 100 },
        { 60, 12000, 0, 0, 0, 12, 0, 100 },
        { 1000, 1200, -48, -48, -48, 1, 0, 100 },
        { 900, 1200, 0, 0, 0, 3, 0, 100 },
    };
    for (const auto& values : settings)
    {
        auto engine = prepared (merlin);
        Programme programme (rate, 6);
        float largestError = 0.0f;
        for (int i = 0; i < 96000; ++i)
        {
            const auto frame = programme.next();
            float left = 0.5f * frame.left, right = 0.5f * frame.right;
            engine.process (left, right, values.data());
            largestError = std::max ({ largestError, std::fabs (left - 0.5f * frame.left), std::fabs (right - 0.5f * frame.right) });
        }
        EXPECT_LT (largestError, 2e-7f) << values[0] << " / " << values[1];
    }
}

TEST (Merlin, EachBandCompressesOnlyItsOwnRange)
{
    // One threshold at -30 dB, the others at 0 dB, and tones at -20 dBFS: a tone inside that band
    // is compressed, a tone in another band is left exactly alone. The one-pole splits leak 6 dB
    // per octave, so the crossovers are set to keep each tone well inside its band.
    struct Case
    {
        int band;
        float lowCrossover, highCrossover;
        double frequency;
        bool compressed;
    };
    const Case cases[] = {
        { 0, 120, 6000, 20.0, true }, { 0, 120, 6000, 16000.0, false },
        { 1, 120, 12000, 1000.0, true }, { 1, 120, 12000, 20.0, false },
        { 2, 120, 1200, 16000.0, true }, { 2, 120, 1200, 20.0, false },
    };
    for (const auto& c : cases)
    {
        float values[8] = { c.lowCrossover, c.highCrossover, 0, 0, 0, 4, 0, 100 };
        values[2 + c.band] = -30.0f;
        auto engine = prepared (merlin);
        const double gainDb = sineGainDb (engine, values, c.frequency, 0.1f, 2.0);
        if (c.compressed)
            EXPECT_LT (gainDb, -4.0) << "band " << c.band << " at " << c.frequency;
        else
            EXPECT_NEAR (gainDb, 0.0, 1e-4) << "band " << c.band << " at " << c.frequency;
    }
}
