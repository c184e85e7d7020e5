#include "engines/dynamics/DynamicsEngine.h"
#include "support/CookbookModel.h"
#include "support/SineMeasure.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>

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
