/*
 * Tests the dynamic equaliser through DynamicsEngine: transparency when idle or at zero Range,
 * band gain against the threshold, the actual cut of the bells, boosts, Mix, non-finite input,
 * frequency clamping, decay to exactly zero state, and bit-for-bit agreement with
 * ReferenceTidewater. For each of four bands, the reference runs a band-pass detector on the dry
 * input into a peak envelope. The envelope's level above the threshold sets a bell gain, the bells
 * filter the signal in series, and Mix blends the result with the dry input. Outputs are compared
 * as bit patterns, so signed zeros and exact values matter.
 */
#include "engines/dynamics/DynamicsEngine.h"
#include "plugin/Engine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace veksuite;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int tidewater = 17;

// Parameter rows: Low, Low Mid, High Mid and High Range (dB), Frequency Scale, Q, Threshold, Mix.
struct Settings
{
    // Defaults: every Range -6 dB, Frequency Scale 1, Q 1, Threshold -24 dB and Mix 100 %, the
    // same values as the reference's fallback row.
    float values[8] = { -6, -6, -6, -6, 1, 1, -24, 100 };

    // Sets all four band Ranges at once; both setters return *this so calls chain.
    Settings& ranges (float dB)
    {
        std::fill (values, values + 4, dB);
        return *this;
    }
    Settings& set (int row, float value)
    {
        values[row] = value;
        return *this;
    }
};

// A direct transcription of the dynamic equaliser's formulas, re-designing every filter from
// scratch on every frame: the reference the optimised engine must match bit for bit.
class ReferenceTidewater
{
public:
    // Section{} is a pass-through (b0 = 1, everything else 0) until process first designs it.
    explicit ReferenceTidewater (double rate) : fs (rate)
    {
        for (int band = 0; band < 4; ++band)
            for (int channel = 0; channel < 2; ++channel)
                bell[band][channel] = detector[band][channel] = Section {};
    }

    // Per-frame band gains in dB and the largest cut, compared in the bit-identity test with
    // bandGain and gainReduction.
    float gains[4] = {};
    float reduction = 0.0f;

    void process (float& left, float& right, const float* v)
    {
        // Out-of-range values are clamped (a Q of 8 becomes 5), and non-finite values take the
        // fallback row.
        static const float minimum[8] = { -18, -18, -18, -18, 0.5f, 0.4f, -60, 0 };
        static const float maximum[8] = { 18, 18, 18, 18, 2, 5, 0, 100 };
        static const float fallback[8] = { -6, -6, -6, -6, 1, 1, -24, 100 };
        float p[8];
        for (int i = 0; i < 8; ++i)
            p[i] = std::isfinite (v[i]) ? std::min (std::max (v[i], minimum[i]), maximum[i]) : fallback[i];

        // Non-finite input is replaced by silence before it can reach any filter state.
        const float xL = std::isfinite (left) ? left : 0.0f;
        const float xR = std::isfinite (right) ? right : 0.0f;
        float sL = xL, sR = xR, r = 0.0f;
        const float base[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };

        for (int k = 0; k < 4; ++k)
        {
            const float f = p[4] * base[k];
            const double q = p[5];
            // Detectors are redesigned every frame from the current frequency and Q; the band-pass
            // branch ignores the gain argument.
            for (auto& section : detector[k])
                design (section, false, f, q, 0.0);
            // Both detectors read the dry input rather than the bell chain, and the louder channel
            // drives the shared envelope.
            const float yL = static_cast<float> (filter (detector[k][0], xL));
            const float yR = static_cast<float> (filter (detector[k][1], xR));
            const float d = std::max (std::fabs (yL), std::fabs (yR));

            // Attack is 5 ms while the level rises and release 100 ms while it falls. At 48 kHz
            // the coefficient is 1 - exp(-1/240) ≈ 0.00416 rising and 1 - exp(-1/4800) ≈ 0.000208
            // falling.
            const double T = d > envelope[k] ? 5.0 : 100.0;
            const float c = static_cast<float> (-std::expm1 (-1.0 / (T * fs * 0.001)));
            envelope[k] = envelope[k] + c * (d - envelope[k]);
            // Flushing a tiny envelope to exact 0 lets a long silence end with the envelope at
            // exactly zero.
            if (std::fabs (envelope[k]) < 1e-25f)
                envelope[k] = 0.0f;

            // The 1e-12 floor keeps log10 finite at silence, giving -240 dB.
            const float L = 20.0f * std::log10 (std::max (envelope[k], 1e-12f));
            // Activity rises linearly across the 18 dB above the threshold and is clamped to 0..1.
            float a = (L - p[6]) / 18.0f;
            if (a < 0.0f)
                a = 0.0f;
            if (a > 1.0f)
                a = 1.0f;
            // Gain is activity times Range, so it takes the Range's sign: a negative Range cuts
            // and a positive one boosts.
            const float g = a * p[k];
            gains[k] = g;

            // design writes only coefficients, so each bell keeps its z1 and z2 across the
            // per-frame redesigns.
            for (auto& section : bell[k])
                design (section, true, f, q, static_cast<double> (g));
            // The bells run in series: each band filters the previous band's output.
            sL = static_cast<float> (filter (bell[k][0], sL));
            sR = static_cast<float> (filter (bell[k][1], sR));
            // Only cuts count here; r starts at 0, so boosts never raise it.
            r = std::max (r, -g);
        }

        const float m = p[7] * 0.01f;
        left = xL + (sL - xL) * m;
        right = xR + (sR - xR) * m;
        reduction = r > 0.0f ? r : 0.0f;
    }

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    };

    // Biquad design with A = 10^(gainDb/40) and alpha = sin w0 / 2q. It gives a peaking bell when
    // peak is true, otherwise a band-pass with 0 dB centre gain. Dividing by a0 lets filter leave
    // a0 out.
    void design (Section& s, bool peak, double f, double q, double gainDb) const
    {
        // Frequency is held within [5 Hz, 0.45 fs] and Q within [0.2, 20] before w0 is computed.
        f = std::min (std::max (5.0, f), 0.45 * fs);
        q = std::min (std::max (q, 0.2), 20.0);
        const double w0 = 2.0 * pi * f / fs;
        const double c = std::cos (w0), sn = std::sin (w0);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = sn / (2.0 * q);
        double b0, b1, b2, a0, a1, a2;
        if (peak)
        {
            b0 = 1.0 + alpha * A, b1 = -2.0 * c, b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A, a1 = -2.0 * c, a2 = 1.0 - alpha / A;
        }
        else
        {
            b0 = alpha, b1 = 0.0, b2 = -alpha;
            a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
        }
        s.b0 = b0 / a0, s.b1 = b1 / a0, s.b2 = b2 / a0, s.a1 = a1 / a0, s.a2 = a2 / a0;
    }

    // Transposed direct form II. Both states are zeroed together once each drops below 1e-25, so a
    // decayed filter reaches exact zeros.
    static double filter (Section& s, double x)
    {
        const double y = s.b0 * x + s.z1;
        s.z1 = s.b1 * x - s.a1 * y + s.z2;
        s.z2 = s.b2 * x - s.a2 * y;
        if (std::fabs (s.z1) < 1e-25 && std::fabs (s.z2) < 1e-25)
            s.z1 = s.z2 = 0.0;
        return y;
    }

    double fs;
    Section bell[4][2], detector[4][2];
    float envelope[4] = {};
};

// Gives the float's bit pattern, so comparisons need exact equality and tell -0 from +0.
std::uint32_t bits (float value)
{
    std::uint32_t result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

DynamicsEngine prepared (double rate = 48000.0)
{
    DynamicsEngine engine (tidewater);
    engine.prepare (rate, 512);
    return engine;
}

// Runs a sine of the given frequency and amplitude (both channels) for a number of seconds.
void runSine (DynamicsEngine& engine, const Settings& settings, double frequency, float amplitude, double seconds, double rate = 48000.0)
{
    // The frame count is truncated, and the sine is computed in double from the frame index,
    // starting at 0.
    const int frames = static_cast<int> (seconds * rate);
    for (int i = 0; i < frames; ++i)
    {
        float left = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * i / rate));
        float right = left;
        engine.process (left, right, settings.values);
    }
}
} // namespace

TEST (Tidewater, TransparentWithZeroRangesOrWhileIdle)
{
    struct Case
    {
        const char* what;
        Settings settings;
        float level;
    };
    // Each case must be bit-transparent. Zero Ranges leave the bells at 0 dB, and quiet input
    // keeps activity at 0 whatever the Range's sign.
    const Case cases[] = {
        { "loud material, every Range 0", Settings().ranges (0.0f), 1.0f },
        { "material below the threshold", Settings(), 0.02f },                   // about -34 dBFS
        { "upward ranges below the threshold", Settings().ranges (12.0f), 0.02f },
    };
    for (const auto& c : cases)
    {
        auto engine = prepared();
        Programme programme (48000.0, 7);
        for (int i = 0; i < 96000; ++i)
        {
            const auto frame = programme.next();
            float left = c.level * frame.left, right = c.level * frame.right;
            engine.process (left, right, c.settings.values);
            // The expected value is the same float product, so any change made by the engine would
            // alter its bits.
            ASSERT_EQ (bits (left), bits (c.level * frame.left)) << c.what << " frame " << i;
            ASSERT_EQ (bits (right), bits (c.level * frame.right)) << c.what << " frame " << i;
        }
    }
}

TEST (Tidewater, ActivityAtThresholdHalfwayAndFullRange)
{
    // A 120 Hz sine reaches band 0's envelope at nearly its full amplitude (the detector is a
    // 0 dB band-pass); the envelope ripples by less than 1 dB between peaks.
    struct Case
    {
        float amplitudeDb;
        float expectedLowGain, tolerance;
    };
    const Case cases[] = {
        { -25.0f, 0.0f, 0.0f },  // just below the -24 dB threshold: exactly idle
        { -15.0f, -3.0f, 0.45f }, // 9 dB above: half the -6 dB Range
        { -4.0f, -6.0f, 0.0f },   // 20 dB above: exactly the Range
    };
    for (const auto& c : cases)
    {
        auto engine = prepared();
        runSine (engine, Settings(), 120.0, std::pow (10.0f, c.amplitudeDb / 20.0f), 1.0);
        EXPECT_NEAR (engine.bandGain (0), c.expectedLowGain, c.tolerance) << c.amplitudeDb << " dB";
    }
}

TEST (Tidewater, FullScale120HzSineDrivesLowBandFullyAndLeavesHighBandIdle)
{
    auto engine = prepared();
    runSine (engine, Settings(), 120.0, 1.0f, 1.0);
    // Full scale lies far above -24 + 18 dB, so band 0 is fully active and its gain equals the
    // Range exactly.
    EXPECT_EQ (engine.bandGain (0), -6.0f);
    // Band 1's band-pass passes the sine about 14 dB down: 10 dB over the threshold, 0.55 of the Range.
    EXPECT_NEAR (engine.bandGain (1), -6.0f * 10.0f / 18.0f, 0.5f);
    EXPECT_EQ (engine.bandGain (3), 0.0f);
    // Reduction is the largest cut across the bands, here band 0's 6 dB.
    EXPECT_EQ (engine.gainReduction(), 6.0f);

    // Through the Engine interface the band index is clamped to 0..3.
    Model<DynamicsEngine> model (tidewater);
    model.prepare (48000.0, 512);
    Settings settings;
    for (int i = 0; i < 48000; ++i)
    {
        float left = std::sin (2.0f * static_cast<float> (pi) * 120.0f * static_cast<float> (i) / 48000.0f), right = left;
        model.process (left, right, settings.values);
    }
    EXPECT_EQ (model.bandGain (-1), model.bandGain (0));
    EXPECT_EQ (model.bandGain (7), model.bandGain (3));
    EXPECT_NE (model.bandGain (0), model.bandGain (3));
}

TEST (Tidewater, BellCutsItsBandByTheReportedGain)
{
    // With a loud low sine held, a quiet 120 Hz probe on the right channel only sees the bells;
    // measure the steady-state gain the chain applies to it.
    auto engine = prepared();
    const double rate = 48000.0;
    Settings settings;
    // Band 0 gets a -12 dB Range, which the full-scale sine drives fully.
    settings.set (0, -12.0f);
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int i = 0; i < 96000; ++i)
    {
        const float sine = static_cast<float> (std::sin (2.0 * pi * 120.0 * i / rate));
        float left = sine, right = sine;
        engine.process (left, right, settings.values);
        // Energy is summed over the second half only, after the envelope and bells have settled.
        if (i >= 48000)
        {
            inEnergy += sine * sine;
            outEnergy += static_cast<double> (right) * right;
        }
    }
    ASSERT_EQ (engine.bandGain (0), -12.0f);
    // Bands 1..3 add a little of their own shape at 120 Hz; the sum is close to the low bell's cut.
    EXPECT_NEAR (10.0 * std::log10 (outEnergy / inEnergy), -12.0, 0.6);
}

TEST (Tidewater, UpwardRangesBoostWithoutReduction)
{
    auto engine = prepared();
    // With +9 dB Ranges, band 1 boosts the 600 Hz sine; only cuts enter the reduction, so it stays
    // 0.
    runSine (engine, Settings().ranges (9.0f), 600.0, 0.8f, 0.5);
    EXPECT_GT (engine.bandGain (1), 0.0f);
    EXPECT_EQ (engine.gainReduction(), 0.0f);
}

TEST (Tidewater, MixZeroReturnsTheInputWhileMetersRun)
{
    auto engine = prepared();
    auto settings = Settings().set (7, 0.0f);
    Programme programme (48000.0, 3);
    for (int i = 0; i < 48000; ++i)
    {
        const auto frame = programme.next();
        float left = frame.left, right = frame.right;
        engine.process (left, right, settings.values);
        ASSERT_EQ (bits (left), bits (frame.left));
        ASSERT_EQ (bits (right), bits (frame.right));
    }
    // The default Ranges are negative, so active bands push this sum below zero.
    EXPECT_LT (engine.bandGain (0) + engine.bandGain (1) + engine.bandGain (2) + engine.bandGain (3), 0.0f);
    EXPECT_GT (engine.gainReduction(), 0.0f);
}

TEST (Tidewater, NonFiniteInputBecomesSilenceAndStateStaysFinite)
{
    auto engine = prepared();
    Settings settings;
    // The sine runs first so that filter and envelope state are non-zero when the bad values
    // arrive.
    runSine (engine, settings, 600.0, 0.9f, 0.2);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (float value : bad)
    {
        // Only the left channel is bad; the right carries 0.5.
        float left = value, right = 0.5f;
        engine.process (left, right, settings.values);
        EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));
    }
    runSine (engine, settings, 600.0, 0.9f, 0.2);
    for (int band = 0; band < 4; ++band)
        EXPECT_TRUE (std::isfinite (engine.bandGain (band)) && std::isfinite (engine.envelopeOf (band)));
    for (int s = 0; s < 32; ++s)
        EXPECT_TRUE (std::isfinite (engine.section (s).z1) && std::isfinite (engine.section (s).z2));
}

TEST (Tidewater, FrequencyScaleTwoAt44100IsNotClamped)
{
    auto engine = prepared (44100.0);
    float left = 0.0f, right = 0.0f;
    engine.process (left, right, Settings().set (4, 2.0f).values);
    // Scale 2 doubles the bases 120, 600, 2800 and 9000 Hz. 18000 Hz is below 0.45 × 44100 = 19845
    // Hz, so no band reaches the upper clamp.
    const double expected[4] = { 240.0, 1200.0, 5600.0, 18000.0 };
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ (engine.section (2 * (12 + band)).frequency, expected[band]);
}

TEST (Tidewater, LongProgrammeStaysFiniteAndDecaysToExactTransparency)
{
    auto engine = prepared();
    Programme programme (48000.0, 11);
    // Threshold -40 dB and Q 3, with band 3 boosting by 12 dB, exercise finiteness and level under
    // a strong boost.
    auto settings = Settings().set (6, -40.0f).set (5, 3.0f);
    settings.values[3] = 12.0f;
    for (int i = 0; i < 48000 * 6; ++i)
    {
        const auto frame = programme.next();
        float left = frame.left, right = frame.right;
        engine.process (left, right, settings.values);
        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << i;
        // Only the left output is held below 8 in magnitude.
        ASSERT_LT (std::abs (left), 8.0f);
    }

    // Eight seconds of silence: 1e-25 is 57.6 release time constants (5.8 s) below full scale.
    for (int i = 0; i < 48000 * 8; ++i)
    {
        float left = 0.0f, right = 0.0f;
        engine.process (left, right, settings.values);
    }
    for (int band = 0; band < 4; ++band)
    {
        // These exact zeros require the envelope and state flushes to have fired.
        EXPECT_EQ (engine.envelopeOf (band), 0.0f);
        EXPECT_EQ (engine.bandGain (band), 0.0f);
    }
    for (int s = 0; s < 32; ++s)
    {
        EXPECT_EQ (engine.section (s).z1, 0.0) << s;
        EXPECT_EQ (engine.section (s).z2, 0.0) << s;
    }

    Programme quiet (48000.0, 5);
    for (int i = 0; i < 4800; ++i)
    {
        const auto frame = quiet.next();
        // The programme scaled by 0.001 (-60 dB) must pass bit for bit now that all state is zero.
        float left = 0.001f * frame.left, right = 0.001f * frame.right;
        engine.process (left, right, settings.values);
        ASSERT_EQ (bits (left), bits (0.001f * frame.left));
    }
}

class TidewaterBitIdentity : public ::testing::TestWithParam<double>
{
};

// The optimised engine against the direct formulas over varied material with every parameter
// moving (as automation through the per-sample smoothing does), including non-finite values.
TEST_P (TidewaterBitIdentity, MatchesTheDirectFormulasExactly)
{
    // The rate comes from the instantiation: 44100 or 48000 Hz.
    const double rate = GetParam();
    auto engine = prepared (rate);
    ReferenceTidewater reference (rate);
    Programme programme (rate, 42);
    // MovingSettings yields a new parameter row each frame, and both processors read the same row.
    MovingSettings automation (rate);

    const int frames = static_cast<int> (4.0 * rate);
    int activeFrames = 0;
    for (int i = 0; i < frames; ++i)
    {
        const auto frame = programme.next();
        const float* values = automation.next();
        float left = frame.left, right = frame.right;
        float refLeft = frame.left, refRight = frame.right;
        // NaN goes into both processors' left input at frame 0 and every 20011 frames after.
        if (i % 20011 == 0)
            left = refLeft = std::numeric_limits<float>::quiet_NaN();

        engine.process (left, right, values);
        reference.process (refLeft, refRight, values);

        ASSERT_EQ (bits (left), bits (refLeft)) << "frame " << i;
        ASSERT_EQ (bits (right), bits (refRight)) << "frame " << i;
        for (int band = 0; band < 4; ++band)
            ASSERT_EQ (bits (engine.bandGain (band)), bits (reference.gains[band])) << "frame " << i << " band " << band;
        ASSERT_EQ (bits (engine.gainReduction()), bits (reference.reduction)) << "frame " << i;
        // A frame counts as active when any band cuts or band 3 boosts.
        activeFrames += reference.reduction > 0.0f || reference.gains[3] > 0.0f;
    }
    // The material must have exercised the bells, not only the idle path.
    EXPECT_GT (activeFrames, frames / 4);
}

// The instances are named rate44100 and rate48000.
INSTANTIATE_TEST_SUITE_P (CommonRates, TidewaterBitIdentity, ::testing::Values (44100.0, 48000.0),
                          [] (const auto& info) { return "rate" + std::to_string (static_cast<int> (info.param)); });
