#include "engines/dynamics/DynamicsEngine.h"
#include "support/SineMeasure.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>

// Spire: the twice-oversampled saturating ladder. On a quiet signal every tanh is nearly the
// identity, and the ladder is linear; its response is derived here from the linear theory.
using namespace veksuite;

namespace
{
constexpr int spire = 19;
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;

// Rows: cutoff (Hz), resonance, drive (dB), tracking (octaves), response (ms), output (dB), mix (%).
struct Settings
{
    float values[7] = { 3000, 0.2f, 6, 0, 50, 0, 100 };
};

// The linearised ladder at a frame-rate frequency f: four trapezoidal one-poles
// g (1 + z^-1) / ((1 + g) + (g - 1) z^-1) at 2 fs with g = tan(pi fc / 2 fs), the feedback k
// around them, the output smoother 0.65 / (1 - 0.35 z^-1), all at 2 fs. The sub-step inputs
// (x[n-1] + x[n]) / 2 and x[n] are x zero-stuffed and filtered by [0.5 1 0.5]; keeping every
// second output folds the image at theta + pi onto theta, so the gain is the mean of the two.
Complex linearLadder (double cutoff, double resonance, double driveDb, double outputDb, double fs, double f)
{
    const double fc = std::min (std::max (cutoff, 20.0), 0.4 * fs);
    const double g = std::tan (pi * fc / (2.0 * fs)), k = 3.95 * resonance;
    auto path = [&] (double theta) {
        const Complex z1 = std::polar (1.0, -theta);
        const Complex pole = g * (1.0 + z1) / ((1.0 + g) + (g - 1.0) * z1);
        const Complex poles = pole * pole * pole * pole;
        return (1.0 + std::cos (theta)) * poles / (1.0 + k * poles) * 0.65 / (1.0 - 0.35 * z1);
    };
    const double theta = pi * f / fs;
    const double gain = std::pow (10.0, driveDb / 20.0) * (1.0 + 0.5 * resonance) * std::pow (10.0, outputDb / 20.0);
    return gain * 0.5 * (path (theta) + path (theta + pi));
}
} // namespace

TEST (Spire, QuietSignalFollowsTheLinearisedLadder)
{
    struct Case
    {
        float cutoff, resonance, drive, output;
        double rate;
    };
    const Case cases[] = {
        { 3000, 0.2f, 6, 0, 48000 }, { 200, 0, 0, 0, 48000 }, { 1000, 0.5f, 0, -6, 48000 },
        { 1000, 1, 0, 0, 48000 }, { 12000, 0.8f, 3, 6, 44100 }, { 20000, 0.3f, 0, 0, 44100 }, // clamped to 0.4 fs
    };
    for (const auto& c : cases)
        for (double ratio : { 0.1, 0.5, 0.8, 1.0, 1.25, 2.0 })
        {
            const double f = std::min (ratio * std::min<double> (c.cutoff, 0.4 * c.rate), 0.45 * c.rate);
            const float values[7] = { c.cutoff, c.resonance, c.drive, 0, 50, c.output, 100 };
            DynamicsEngine engine (spire);
            engine.prepare (c.rate, 512);
            const auto measured = measureSine ([&] (float x, float& left, float& right) {
                left = x, right = -x;
                engine.process (left, right, values);
            }, f, c.rate, 1e-4f);
            const double expectedDb = 20.0 * std::log10 (std::abs (linearLadder (c.cutoff, c.resonance, c.drive, c.output, c.rate, f)));
            EXPECT_NEAR (measured.leftDb(), expectedDb, 0.05) << c.cutoff << " Hz, resonance " << c.resonance << ", at " << f << " Hz";
            EXPECT_NEAR (measured.rightDb(), expectedDb, 0.05) << c.cutoff << " Hz, resonance " << c.resonance << ", at " << f << " Hz, right";
        }
}

TEST (Spire, EnvelopeTrackingMovesTheCutoffByOctaves)
{
    // A full-scale constant on the left holds the shared envelope at the top; the right channel
    // carries a quiet sine that measures where the cutoff went.
    struct Case
    {
        float cutoff, tracking;
    };
    const Case cases[] = { { 1000, 2 }, { 1000, -2 }, { 1000, 0 }, { 8000, 2.5f } }; // the last is limited to 0.4 fs
    for (const auto& c : cases)
        for (double f : { 250.0, 1000.0, 4000.0 })
        {
            const float values[7] = { c.cutoff, 0.5f, 0, c.tracking, 20, 0, 100 };
            DynamicsEngine engine (spire);
            engine.prepare (48000.0, 512);
            const auto measured = measureSine ([&] (float x, float& left, float& right) {
                left = 1.0f, right = x;
                engine.process (left, right, values);
            }, f, 48000.0, 1e-4f);
            const double envelope = engine.envelopeOf (0);
            ASSERT_GT (envelope, 0.999);
            const double tracked = c.cutoff * std::pow (2.0, c.tracking * envelope);
            const double expectedDb = 20.0 * std::log10 (std::abs (linearLadder (tracked, 0.5, 0, 0, 48000.0, f)));
            EXPECT_NEAR (measured.rightDb(), expectedDb, 0.05) << c.tracking << " octaves at " << f << " Hz";
        }
}

TEST (Spire, FullScaleAtMaximumResonanceAndDriveStaysBoundedAndEndsInExactSilence)
{
    // Everything at its loudest: resonance 1, drive +30 dB, output +12 dB. The ladder's poles
    // saturate, so the output cannot exceed about 1.5 (level compensation) times 4 (output).
    const float loud[7] = { 3000, 1, 30, 4, 1, 12, 100 };
    DynamicsEngine engine (spire), fresh (spire);
    engine.prepare (48000.0, 512);
    fresh.prepare (48000.0, 512);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        float left = i < 4800 ? (i % 2 ? FLT_MAX : -FLT_MAX) : fullScale (random);
        float right = i % 100 < 50 ? 1.0f : -1.0f;
        engine.process (left, right, loud);
        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << "frame " << i;
        peak = std::max ({ peak, std::fabs (left), std::fabs (right) });
    }
    EXPECT_LT (peak, 1.5f * 3.99f * 1.1f);
    EXPECT_GT (peak, 1.0f);

    int silentFrom = -1;
    for (int i = 0; i < 48000 * 5 && silentFrom < 0; ++i)
    {
        float left = 0.0f, right = 0.0f;
        engine.process (left, right, loud);
        ASSERT_TRUE (left == 0.0f || std::fabs (left) >= FLT_MIN) << "denormal output";
        if (left == 0.0f && right == 0.0f && engine.envelopeOf (0) == 0.0f)
            silentFrom = i;
    }
    ASSERT_GE (silentFrom, 0) << "no exact silence within 5 s";

    // From there on it is a fresh instance again.
    Programme programme (48000.0, 2);
    for (int i = 0; i < 48000; ++i)
    {
        const auto frame = programme.next();
        float l1 = frame.left, r1 = frame.right, l2 = frame.left, r2 = frame.right;
        engine.process (l1, r1, loud);
        fresh.process (l2, r2, loud);
        ASSERT_EQ (std::memcmp (&l1, &l2, sizeof (float)), 0) << "frame " << i;
        ASSERT_EQ (std::memcmp (&r1, &r2, sizeof (float)), 0) << "frame " << i;
    }
}
