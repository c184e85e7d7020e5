#include "engines/dynamics/DynamicsEngine.h"
#include "engines/dynamics/PreciseExp2.h"
#include "engines/dynamics/ShelfDesign.h"
#include "support/CookbookModel.h"
#include "support/SineMeasure.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

// Janus: low and high shelves on mid and side. Measured with mono (mid only) and antiphase (side
// only) sines against the shelf pair evaluated directly.
using namespace veksuite;

namespace
{
constexpr int janus = 18;

// Rows: mid low, mid high, side low, side high (dB), low and high frequency (Hz), output (dB), mix (%).
std::complex<double> expectedShelves (const float* p, bool side, double fs, double f)
{
    const double lowGain = side ? p[2] : p[0], highGain = side ? p[3] : p[1];
    const auto wet = cookbook::response (cookbook::lowShelf, p[4], 0.7, lowGain, fs, f) * cookbook::response (cookbook::highShelf, p[5], 0.7, highGain, fs, f)
                     * std::pow (10.0, p[6] / 20.0);
    const double m = p[7] / 100.0;
    return 1.0 - m + m * wet;
}

// Both engines filter the same programme with the same values, and must agree bit for bit.
void expectIdenticalOutputs (DynamicsEngine& first, DynamicsEngine& second, const float* values, double rate)
{
    Programme programme (rate, 3);
    for (int i = 0; i < 4800; ++i)
    {
        const auto frame = programme.next();
        float firstOut[2] = { frame.left, frame.right }, secondOut[2] = { frame.left, frame.right };
        first.process (firstOut[0], firstOut[1], values);
        second.process (secondOut[0], secondOut[1], values);
        ASSERT_EQ (std::memcmp (firstOut, secondOut, sizeof firstOut), 0) << "frame " << i << " at " << rate << " Hz";
    }
}

// |value - exact| in units in the last place of the exact value rounded to double.
double doubleUlpsFrom (double value, long double exact)
{
    const double rounded = static_cast<double> (exact);
    return static_cast<double> (std::fabs (value - exact)) / (std::nextafter (rounded, INFINITY) - rounded);
}
} // namespace

TEST (Janus, MidAndSideShelvesMatchTheirDirectResponses)
{
    struct Case
    {
        float values[8];
        double rate;
    };
    const Case cases[] = {
        { { 6, -4, -9, 12, 180, 6000, 0, 100 }, 48000 },
        { { -12, 9, 3, -18, 1000, 1500, -3, 70 }, 44100 },
        { { 0, 0, 18, 0, 40, 16000, 2, 100 }, 44100 },
    };
    for (const auto& c : cases)
        for (double f : { 30.0, 100.0, 180.0, 600.0, 1500.0, 4000.0, 6000.0, 12000.0, 19000.0 })
            for (bool side : { false, true })
            {
                DynamicsEngine engine (janus);
                engine.prepare (c.rate, 512);
                const auto measured = measureSine ([&] (float x, float& left, float& right) {
                    left = x, right = side ? -x : x;
                    engine.process (left, right, c.values);
                }, f, c.rate, 0.3f);
                const double expectedDb = 20.0 * std::log10 (std::abs (expectedShelves (c.values, side, c.rate, f)));
                const char* what = side ? "side" : "mid";
                EXPECT_NEAR (measured.leftDb(), expectedDb, 0.05) << what << " at " << f << " Hz";
                EXPECT_NEAR (std::abs (measured.right + (side ? measured.left : -measured.left)), 0.0, 1e-6) << what << " at " << f << " Hz";
            }
}

TEST (Janus, MonoNeverGainsSideAndZeroGainsReturnTheInput)
{
    const float shaped[8] = { 9, -6, 18, -18, 300, 3000, 4, 100 };
    const float sideOnly[8] = { 0, 0, 18, -18, 300, 3000, 0, 100 };
    const float flat[8] = { 0, 0, 0, 0, 180, 6000, 0, 100 };
    DynamicsEngine shapedEngine (janus), sideEngine (janus), flatEngine (janus);
    for (auto* engine : { &shapedEngine, &sideEngine, &flatEngine })
        engine->prepare (48000.0, 512);

    Programme programme (48000.0, 11);
    for (int i = 0; i < 96000; ++i)
    {
        const auto frame = programme.next();

        // A mono input stays mono, bit for bit, whatever the shelves do.
        float left = frame.left, right = frame.left;
        shapedEngine.process (left, right, shaped);
        ASSERT_EQ (std::memcmp (&left, &right, sizeof (float)), 0) << "frame " << i;

        // Side shelves alone leave a mono input as it was, up to the rounding of the encoder.
        left = right = frame.left;
        sideEngine.process (left, right, sideOnly);
        ASSERT_NEAR (left, frame.left, 2.0f * FLT_EPSILON * std::fabs (frame.left)) << "frame " << i;

        // All gains 0 dB: the stereo input comes back up to float rounding.
        left = frame.left, right = frame.right;
        flatEngine.process (left, right, flat);
        const float scale = std::fabs (frame.left) + std::fabs (frame.right);
        ASSERT_NEAR (left, frame.left, 2.0f * FLT_EPSILON * scale) << "frame " << i;
        ASSERT_NEAR (right, frame.right, 2.0f * FLT_EPSILON * scale) << "frame " << i;
    }
}

TEST (Janus, AShelfGainMovedOnEveryFrameEndsOnItsCurrentDesign)
{
    // Each gain swept frame by frame, then held: mid and side each end on their own final shelf,
    // so neither lane of a shelf pair may keep a stale design.
    const float target[8] = { 6, -4, -9, 12, 180, 6000, 0, 100 };
    for (int row = 0; row < 4; ++row)
        for (bool side : { false, true })
        {
            DynamicsEngine engine (janus);
            engine.prepare (48000.0, 512);
            float values[8];
            std::copy (target, target + 8, values);
            int frame = 0;
            const double probe = row % 2 == 0 ? 100.0 : 12000.0;
            const auto measured = measureSine ([&] (float x, float& left, float& right) {
                values[row] = target[row] * std::min (1.0f, static_cast<float> (frame++) / 12000.0f);
                left = x, right = side ? -x : x;
                engine.process (left, right, values);
            }, probe, 48000.0, 0.3f, 0.75);
            const double expectedDb = 20.0 * std::log10 (std::abs (expectedShelves (target, side, 48000.0, probe)));
            EXPECT_NEAR (measured.leftDb(), expectedDb, 0.05) << "row " << row << (side ? " side" : " mid");
        }
}

TEST (PreciseExp2, WithinTwoUnitsOfTheExactPowerOverEveryGainARowReaches)
{
    // Janus's shelves take A = 10^(gain / 40) from it for gains of -18 .. 18 dB; plain powers of
    // two are checked over a wider span. The C library's exp of the rounded argument is measured
    // beside it as the reference's own spread.
    const double decibelOctaves = 3.32192809488736234787 / 40.0;
    double ours = 0.0, library = 0.0;
    for (int i = -250000; i <= 250000; ++i)
    {
        const float gain = static_cast<float> (i) * 7.2e-5f;
        const long double exact = powl (10.0L, static_cast<long double> (gain) / 40.0L);
        ours = std::max (ours, doubleUlpsFrom (exp2OfFloat (gain, decibelOctaves), exact));
        library = std::max (library, doubleUlpsFrom (std::exp (gain * (2.302585092994045684 / 40.0)), exact));
    }
    for (float x = -60.0f; x <= 60.0f; x += 0.00731f)
        ours = std::max (ours, doubleUlpsFrom (exp2OfFloat (x, 1.0), exp2l (x)));
    EXPECT_LT (ours, 2.0);
    EXPECT_LT (library, 2.0);

    // 0 dB is exactly unity (a flat shelf), whole octaves are exact.
    EXPECT_EQ (exp2OfFloat (0.0f, decibelOctaves), 1.0);
    EXPECT_EQ (exp2OfFloat (-0.0f, decibelOctaves), 1.0);
    for (int octaves : { -30, -1, 1, 7, 40 })
        EXPECT_EQ (exp2OfFloat (static_cast<float> (octaves), 1.0), std::ldexp (1.0, octaves)) << octaves;
}

TEST (ShelfDesign, CoefficientsMatchTheTextbookFormulas)
{
    // Every slope, both signs of gain and corners from the bass to 0.45 fs. The gains are swept
    // finely as well, through the settings where a2 crosses 0 (beta = P: a cut high shelf near
    // the top of the band, a low shelf at 1 kHz at 8 kHz), so that both ways of taking 1/a0 and
    // the switch between them are covered.
    std::vector<double> gains = { -24.0, -7.25, -0.01, 0.0, 0.004, 12.5, 24.0 };
    for (double gainDb = -18.0; gainDb <= 18.0; gainDb += 0.125)
        gains.push_back (gainDb);
    const std::pair<double, double> corners[] = { { 48000.0, 40.0 }, { 48000.0, 800.0 }, { 48000.0, 6000.0 }, { 48000.0, 12000.0 },
                                                  { 48000.0, 21600.0 }, { 44100.0, 16000.0 }, { 8000.0, 1000.0 }, { 8000.0, 3600.0 } };
    for (const auto [kind, modelKind] : { std::pair (LowShelf, cookbook::lowShelf), std::pair (HighShelf, cookbook::highShelf) })
        for (const auto [rate, frequency] : corners)
            for (double slope : { 0.25, 0.55, 0.7, 1.0 })
                for (double gainDb : gains)
                {
                    const double w0 = 2.0 * 3.14159265358979323846 * frequency / rate;
                    const auto k = shelfCoefficients (kind, std::cos (w0), std::sin (w0), std::pow (10.0, gainDb / 40.0), slope);
                    const auto model = cookbook::design (modelKind, frequency, slope, gainDb, rate);
                    const double designed[5] = { k.b0, k.b1, k.b2, k.a1, k.a2 };
                    const double expected[5] = { model.b[0] / model.a[0], model.b[1] / model.a[0], model.b[2] / model.a[0],
                                                 model.a[1] / model.a[0], model.a[2] / model.a[0] };
                    for (int i = 0; i < 5; ++i)
                        ASSERT_NEAR (designed[i], expected[i], 1e-13 * std::max (1.0, std::fabs (expected[i])))
                            << kind << " " << frequency << " Hz at " << rate << " S " << slope << " " << gainDb << " dB coefficient " << i;
                    // A flat shelf is exactly the identity: b0 = 1, b1 = a1, b2 = a2.
                    if (gainDb == 0.0)
                        ASSERT_TRUE (k.b0 == 1.0 && k.b1 == k.a1 && k.b2 == k.a2) << kind << " " << frequency << " Hz at " << rate << " S " << slope;
                }
}

TEST (Janus, AFrameAfterPrepareThatMovesOneRowStillHasEveryShelf)
{
    // prepare() resets the sections; on the next frame only one row moves, yet all four shelves
    // must be designed again, as in an engine that never ran before.
    const float shaped[8] = { 12, -4, -9, 12, 180, 6000, 0, 100 };
    float oneMoved[8];
    std::copy (shaped, shaped + 8, oneMoved);
    oneMoved[7] = 90;
    DynamicsEngine restarted (janus), fresh (janus);
    restarted.prepare (48000.0, 512);
    fresh.prepare (48000.0, 512);
    for (int i = 0; i < 100; ++i)
    {
        float left = 0.1f, right = -0.1f;
        restarted.process (left, right, shaped);
    }
    restarted.prepare (48000.0, 512);
    expectIdenticalOutputs (restarted, fresh, oneMoved, 48000.0);
}

TEST (Janus, AShelfRedesignedAfterAMoveHasTheBitsOfAFreshDesign)
{
    // One engine walks through gains and corners on silent frames (its states stay 0), re-designing
    // only what moved and keeping w0's cos and sin while only gains move. After every step its
    // four sections must hold, bit for bit, what a freshly prepared engine designs from the same
    // values in one go; at the end both must filter a programme identically, so the lane pairs
    // the filter reads carry the same bits too.
    struct Step
    {
        float values[8];
    };
    const Step steps[] = {
        { { 3, -2, 4, 2, 180, 6000, 0, 100 } },
        { { -18, -2, 4, 2, 180, 6000, 0, 100 } },   // one gain
        { { -18, 11.5f, 4, 2, 180, 6000, 0, 100 } }, // another lane's gain
        { { -0.01f, 18, -7.25f, 0, 180, 6000, 0, 100 } },
        { { -0.01f, 18, -7.25f, 0, 40, 6000, 0, 100 } }, // a corner alone
        { { 0, 18, 9, 0, 40, 16000, 0, 100 } },
        { { 0.004f, -18, 9, 12, 1000, 1500, 0, 100 } },
        { { 6, -4, -9, 12, 1000, 1500, 0, 100 } },
    };
    for (double rate : { 44100.0, 48000.0 })
    {
        DynamicsEngine walked (janus);
        walked.prepare (rate, 512);
        for (const auto& step : steps)
        {
            float left = 0.0f, right = 0.0f;
            walked.process (left, right, step.values);

            DynamicsEngine fresh (janus);
            fresh.prepare (rate, 512);
            fresh.process (left, right, step.values);
            for (int s = 0; s < 4; ++s)
            {
                const auto &a = walked.section (s), &b = fresh.section (s);
                const double walkedCoefficients[5] = { a.b0, a.b1, a.b2, a.a1, a.a2 }, freshCoefficients[5] = { b.b0, b.b1, b.b2, b.a1, b.a2 };
                ASSERT_EQ (std::memcmp (walkedCoefficients, freshCoefficients, sizeof walkedCoefficients), 0)
                    << "section " << s << " at " << rate << " Hz, step " << (&step - steps);
            }
        }

        DynamicsEngine fresh (janus);
        fresh.prepare (rate, 512);
        expectIdenticalOutputs (walked, fresh, std::end (steps)[-1].values, rate);
    }
}
