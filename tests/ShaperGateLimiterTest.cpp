#include "engines/dynamics/PeakTree.h"
#include "support/DynamicsProbe.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

// Starling, Heron, Plover and Condor, measured from outside against their definitions.
using namespace dynamicsprobe;
using veksuite::DynamicsEngine;

namespace
{
enum Product
{
    starling = 6,
    heron = 7,
    plover = 8,
    condor = 9
};

std::uint32_t bits (float value)
{
    std::uint32_t result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

float coefficient (double milliseconds, double sampleRate = rate)
{
    return static_cast<float> (-std::expm1 (-1.0 / (milliseconds * sampleRate * 0.001)));
}

// Starling's gain in dB, from its two envelopes, written out apart from the engine.
class ReferenceStarlingGain
{
public:
    explicit ReferenceStarlingGain (const float* values) : p (values) {}

    double next (float peak)
    {
        fast = follow (fast, peak, 0.3, 20.0);
        slow = follow (slow, peak, 15.0, p[3]);
        const double floor = std::pow (10.0, (p[2] * 0.25 - 55.0) / 20.0);
        const double a = std::clamp ((fast - slow) / (floor + slow), 0.0, 1.0);
        const double b = std::clamp ((slow - fast) / (floor + slow), 0.0, 1.0) * std::clamp (slow / floor, 0.0, 1.0);
        return a * p[0] + b * p[1];
    }

private:
    static float follow (float e, float d, double attackMs, double releaseMs)
    {
        e += coefficient (d > e ? attackMs : releaseMs) * (d - e);
        return std::fabs (e) < 1e-25f ? 0.0f : e;
    }

    const float* p;
    float fast = 0.0f, slow = 0.0f;
};

// Magnitude of the cookbook band-pass (0 dB peak) at a frequency, from its analogue prototype
// mapped by the bilinear transform's frequency warping.
double bandPassMagnitude (double frequency, double centre, double q, double sampleRate = rate)
{
    const double w0 = 2.0 * pi * centre / sampleRate, w = 2.0 * pi * frequency / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
    const auto z = std::polar (1.0, -w);
    const auto h = (alpha - alpha * z * z) / ((1.0 + alpha) - 2.0 * c * z + (1.0 - alpha) * z * z);
    return std::abs (h);
}
} // namespace

TEST (Starling, ZeroAmountsAreAPureOutputGain)
{
    for (const float output : { 0.0f, -6.0f })
    {
        auto engine = prepared (starling);
        const float values[6] = { 0, 0, 50, 100, output, 100 };
        const float gain = std::pow (10.0f, output * 0.05f);
        Programme programme (rate, 2);
        for (int i = 0; i < 48000; ++i)
        {
            const auto frame = programme.next();
            float left = frame.left, right = frame.right;
            engine.process (left, right, values);
            ASSERT_EQ (bits (left), bits (frame.left * gain)) << i;
            ASSERT_EQ (bits (right), bits (frame.right * gain)) << i;
        }
        EXPECT_EQ (engine.gainReduction(), 0.0f);
    }
}

TEST (Starling, AttackLiftsOnsetsAndSustainShapesTails)
{
    // A burst and its quieter tail in DC (so the gain is output over input on every frame), for
    // boosted and cut attacks and sustains; the gain follows the two-envelope definition.
    const float settings[][6] = { { 6, -6, 50, 100, 0, 100 }, { -9, 9, 100, 300, 0, 100 }, { 12, 0, 0, 20, 0, 100 } };
    for (const auto& values : settings)
    {
        auto engine = prepared (starling);
        ReferenceStarlingGain reference (values);
        double largestDb = -100.0, smallestDb = 100.0, largestError = 0.0;
        const int frames = static_cast<int> (0.4 * rate);
        for (int i = 0; i < frames; ++i)
        {
            const float x = i < frames / 4 ? 0.0f : (i < frames / 2 ? 0.5f : 0.05f);
            float left = x, right = -x;
            engine.process (left, right, values);
            const double expectedDb = reference.next (x);
            if (x == 0.0f)
                continue;
            const double gainDb = decibels (left / x);
            ASSERT_NEAR (decibels (-right / x), gainDb, 1e-6);
            largestError = std::max (largestError, std::fabs (gainDb - expectedDb));
            largestDb = std::max (largestDb, gainDb);
            smallestDb = std::min (smallestDb, gainDb);
            ASSERT_NEAR (engine.gainReduction(), std::max (0.0, -gainDb), 1e-4) << i;
        }
        EXPECT_LT (largestError, 1e-4) << values[0] << " / " << values[1];
        // At the onset the fast envelope runs far ahead: the full Attack amount applies.
        EXPECT_NEAR (values[0] > 0 ? largestDb : smallestDb, values[0], 0.01);
        // In the tail the slow envelope is above the fast one: the Sustain amount shows.
        if (values[1] != 0.0f)
            EXPECT_GT (values[1] > 0 ? largestDb : -smallestDb, 0.5 * std::fabs (values[1]));
    }
}

TEST (Heron, OpensAtTheThresholdAndClosesHysteresisBelowIt)
{
    // Threshold -40, Hysteresis 6, Hold 0, Release 20 ms, Expansion 8, Range 60. A level of -43 dB
    // lies between the closing (-46) and opening (-40) levels: it stays as it was reached. (Fully
    // open, the float follower settles a few ulps below unity: about 1e-5 dB.)
    const float values[8] = { -40, 60, 0, 20, 1, 6, 8, 100 };
    auto fromClosed = prepared (heron), fromOpen = prepared (heron);
    const auto closedMeter = meterOverSteps (fromClosed, values, Tone::Dc, { { -INFINITY, 0.5 }, { -43.0, 0.5 } });
    const auto openMeter = meterOverSteps (fromOpen, values, Tone::Dc, { { -30.0, 0.5 }, { -43.0, 0.5 }, { -47.0, 0.5 }, { -39.0, 0.5 } });
    const std::size_t half = static_cast<std::size_t> (0.5 * rate);

    EXPECT_NEAR (closedMeter.back(), 3.0 * 7.0, 0.01); // closed: (threshold - level) x (8 - 1)
    EXPECT_LT (openMeter[2 * half - 1], 1e-4);           // open: stays at unity
    EXPECT_NEAR (openMeter[3 * half - 1], 7.0 * 7.0, 0.01); // below -46 it closes
    EXPECT_LT (openMeter[4 * half - 1], 1e-4);           // above -40 it opens again
}

TEST (Heron, HoldsForTheHoldTimeAfterTheLevelFalls)
{
    // From -20 dB to silence: the detector (5 ms release) falls below -46 dB after a number of
    // frames computed here; the gate holds for exactly Hold x fs frames, then starts closing.
    const float release = coefficient (5.0);
    float e = static_cast<float> (amplitude (-20.0));
    long below = 0;
    for (; 20.0f * std::log10 (e) >= -46.0f; ++below)
        e += release * (0.0f - e);
    for (const float holdMs : { 0.0f, 50.0f, 200.0f })
    {
        const float values[8] = { -40, 60, holdMs, 100, 1, 6, 8, 100 };
        auto engine = prepared (heron);
        const auto meter = meterOverSteps (engine, values, Tone::Dc, { { -20.0, 0.5 }, { -INFINITY, 0.5 } });
        const auto stop = static_cast<std::size_t> (0.5 * rate);
        std::size_t closing = stop;
        while (meter[closing] == 0.0f)
            ++closing;
        // The frame on which the level first lies below -46 dB already counts the first held frame.
        EXPECT_EQ (static_cast<long> (closing - stop), below - 1 + static_cast<long> (holdMs * 48.0f)) << holdMs;
    }
}

TEST (Heron, ClosedGainSettlesOnTheRangeFloorOrStaysOpen)
{
    struct Case
    {
        float range, expansion;
        double expectedDb;
    };
    const Case cases[] = { { 60, 8, 60.0 }, { 90, 20, 90.0 }, { 0, 8, 0.0 }, { 60, 1, 0.0 } };
    for (const auto& c : cases)
    {
        const float values[8] = { -40, c.range, 10, 100, 1, 6, c.expansion, 100 };
        auto engine = prepared (heron);
        const auto meter = meterOverSteps (engine, values, Tone::Dc, { { -20.0, 0.2 }, { -INFINITY, 2.0 } });
        EXPECT_NEAR (meter.back(), c.expectedDb, 0.01) << c.range << " dB, " << c.expansion << ":1";
    }
}

TEST (Heron, GateGainAttacksAndReleasesOnTime)
{
    // Range 40 dB: the gate gain moves between 0.01 and 1 exponentially with Attack and Release.
    const double floorGain = amplitude (-40.0);
    {
        const float values[8] = { -40, 40, 0, 200, 20, 0, 20, 100 };
        auto engine = prepared (heron);
        const auto meter = meterOverSteps (engine, values, Tone::Dc, { { -INFINITY, 1.0 }, { -20.0, 1.0 } });
        const double target = -decibels (floorGain + (1.0 - floorGain) * (1.0 - std::exp (-1.0)));
        EXPECT_NEAR (millisecondsUntil (meter, static_cast<std::size_t> (rate), target), 20.0, 1.0);
    }
    {
        const float values[8] = { -40, 40, 0, 200, 20, 0, 20, 100 };
        auto engine = prepared (heron);
        const auto meter = meterOverSteps (engine, values, Tone::Dc, { { -20.0, 0.5 }, { -INFINITY, 2.0 } });
        std::size_t closing = static_cast<std::size_t> (0.5 * rate);
        while (meter[closing] == 0.0f)
            ++closing;
        const double target = -decibels (1.0 + (floorGain - 1.0) * (1.0 - std::exp (-1.0)));
        EXPECT_NEAR (millisecondsUntil (meter, closing - 1, target), 200.0, 10.0);
    }
}

TEST (Plover, BelowTheBandTheInputPassesUntouched)
{
    // A -6 dBFS sine at 500 Hz leaks into the 6.5 kHz detector about 28 dB down, below the
    // threshold's knee: the output is the input to the bit.
    auto engine = prepared (plover);
    const float values[7] = { 6500, -24, 9, 0, 1, 70, 100 };
    for (int i = 0; i < 48000; ++i)
    {
        const float x = 0.5f * static_cast<float> (std::sin (2.0 * pi * 500.0 * i / rate));
        float left = x, right = x;
        engine.process (left, right, values);
        ASSERT_EQ (bits (left), bits (x)) << i;
    }
    EXPECT_EQ (engine.gainReduction(), 0.0f);
}

TEST (Plover, OnlyTheSibilanceBandIsReduced)
{
    // 500 Hz and a loud 6 kHz together: the 6 kHz part comes out Range (9 dB) lower, the 500 Hz
    // part changes only by the band-pass's small leakage (under 0.05 dB).
    auto engine = prepared (plover);
    const float values[7] = { 6000, -30, 9, 0, 1, 70, 100 };
    std::complex<double> low, high, lowIn, highIn;
    for (int i = 0; i < 96000; ++i)
    {
        const double t = i / rate;
        const float x = static_cast<float> (0.3 * std::sin (2.0 * pi * 500.0 * t) + 0.3 * std::sin (2.0 * pi * 6000.0 * t));
        float left = x, right = x;
        engine.process (left, right, values);
        if (i >= 48000)
        {
            low += static_cast<double> (left) * std::polar (1.0, -2.0 * pi * 500.0 * t);
            high += static_cast<double> (left) * std::polar (1.0, -2.0 * pi * 6000.0 * t);
            lowIn += static_cast<double> (x) * std::polar (1.0, -2.0 * pi * 500.0 * t);
            highIn += static_cast<double> (x) * std::polar (1.0, -2.0 * pi * 6000.0 * t);
        }
    }
    EXPECT_NEAR (engine.gainReduction(), 9.0f, 1e-6f);
    EXPECT_NEAR (decibels (std::abs (high) / std::abs (highIn)), -9.0, 0.05);
    EXPECT_NEAR (decibels (std::abs (low) / std::abs (lowIn)), 0.0, 0.05);
}

TEST (Plover, StaticCurveAtTheBandCentre)
{
    // A 12 kHz sine at a 12 kHz band: the band-pass passes it whole, the detector settles on its
    // magnitude, and the output loses exactly the reduction: 8:1 through a 6 dB knee, at most Range.
    struct Case
    {
        double levelDb; // as detected
        float range;
        double expectedDb;
    };
    const Case cases[] = {
        { -40.0, 24, 0.0 },
        { -31.0, 24, knee (-1.0, 0.875, 6.0) },
        { -30.0, 24, knee (0.0, 0.875, 6.0) },
        { -20.0, 24, 8.75 },
        { -10.0, 24, 17.5 },
        { -10.0, 6, 6.0 },
    };
    for (const auto& c : cases)
    {
        const float values[7] = { 12000, -30, c.range, 0, 1, 300, 100 };
        auto engine = prepared (plover);
        const auto steady = playSteady (engine, values, Tone::QuarterRate, c.levelDb + 3.0103, 1.0, 1e-4);
        EXPECT_NEAR (steady.reductionDb, c.expectedDb, 0.1) << c.levelDb;
        EXPECT_NEAR (steady.gainDb[0], -c.expectedDb, 0.1) << c.levelDb;
        EXPECT_NEAR (steady.gainDb[1], -c.expectedDb, 0.1) << c.levelDb << " (right channel 80 dB down)";
    }
}

TEST (Plover, ReleaseAndListen)
{
    {
        // Release: after the band stops the envelope falls by 1/e in Release.
        const float values[7] = { 12000, -30, 24, 0, 1, 100, 100 };
        auto engine = prepared (plover);
        const auto meter = meterOverSteps (engine, values, Tone::QuarterRate, { { -6.0, 0.5 }, { -INFINITY, 1.0 } });
        const double target = knee (detectedDb (Tone::QuarterRate, -6.0) - 20.0 * std::log10 (std::exp (1.0)) + 30.0, 0.875, 6.0);
        EXPECT_NEAR (millisecondsUntil (meter, static_cast<std::size_t> (0.5 * rate), target), 100.0, 5.0);
    }
    // Listen 1: the detected band alone, at the band-pass's response (threshold 0: no reduction).
    for (const double frequency : { 1000.0, 4000.0, 6500.0 })
    {
        const float values[7] = { 6500, 0, 9, 1, 2, 70, 100 };
        auto engine = prepared (plover);
        EXPECT_NEAR (sineGainDb (engine, values, frequency, 0.25f), decibels (bandPassMagnitude (frequency, 6500.0, 2.0)), 0.01) << frequency;
    }
}

TEST (Condor, SpanTableGivesTheMaximumOfEveryWindow)
{
    // Against the maximum taken value by value: windows of every length up to the longest, at
    // every age the limiter reads (from the oldest stored frame on), while the ring fills and after
    // it has wrapped many times; frames before the first count as 0.
    constexpr std::size_t frames = 481, ringSize = 512;
    const std::size_t levels = veksuite::peakLevelsFor (frames);
    std::vector<float> table (levels * ringSize, 0.0f), history;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> peak (0.0f, 1.0f);
    for (std::uint64_t now = 0; now < 3000; ++now)
    {
        history.push_back (peak (random));
        veksuite::pushPeak (table.data(), ringSize, levels, now, history.back());
        const std::size_t length = 1 + random() % frames;
        const std::uint64_t first = now + 1 - frames + random() % (frames - length + 1);
        float expected = 0.0f;
        for (std::uint64_t time = first; time != first + length; ++time)
            expected = std::max (expected, time <= now ? history[(std::size_t) time] : 0.0f);
        ASSERT_EQ (veksuite::peakOfWindow (table.data(), ringSize, veksuite::peakLevelOfWindow (length), first, length), expected)
            << now << " " << length;
    }
}

TEST (Condor, LatencyIsTenMillisecondsForEveryLookahead)
{
    struct Case
    {
        double sampleRate;
        int latency;
    };
    const Case cases[] = { { 44100.0, 441 }, { 48000.0, 480 }, { 88200.0, 882 }, { 96000.0, 960 } };
    for (const auto& c : cases)
        for (const float lookahead : { 0.1f, 1.0f, 5.0f, 10.0f })
        {
            auto engine = prepared (condor, c.sampleRate);
            EXPECT_EQ (engine.latencySamples(), c.latency);
            // An impulse below the ceiling comes out unchanged exactly `latency` frames later.
            const float values[5] = { -1, lookahead, 100, 0, 100 };
            for (int i = 0; i < 2 * c.latency; ++i)
            {
                float left = i == 0 ? 0.5f : 0.0f, right = i == 0 ? -0.25f : 0.0f;
                engine.process (left, right, values);
                ASSERT_EQ (left, i == c.latency ? 0.5f : 0.0f) << c.sampleRate << " Hz, " << lookahead << " ms, frame " << i;
                ASSERT_EQ (right, i == c.latency ? -0.25f : 0.0f);
            }
        }
}

TEST (Condor, ClickComesOutAtTheCeilingAndTheGainFallsLookaheadEarly)
{
    // A full-scale click at frame 1000 (left only): the gain drops when the click enters the
    // window, la = Lookahead x fs frames before it leaves the delay; both channels are limited.
    for (const float lookahead : { 1.0f, 5.0f, 10.0f })
    {
        const float values[5] = { -6, lookahead, 100, 0, 100 };
        const float ceiling = std::pow (10.0f, -6.0f * 0.05f);
        const int la = static_cast<int> (std::lround (lookahead * 48.0)), click = 1000;
        auto engine = prepared (condor);
        int firstReduced = -1;
        float peak = 0.0f;
        for (int i = 0; i < 3000; ++i)
        {
            float left = i == click ? 1.0f : 0.0f, right = 0.01f;
            engine.process (left, right, values);
            peak = std::max (peak, std::fabs (left));
            if (firstReduced < 0 && engine.gainReduction() > 0.0f)
                firstReduced = i;
            if (i == click + 480)
            {
                EXPECT_EQ (left, ceiling);
                EXPECT_FLOAT_EQ (right, 0.01f * ceiling); // the same gain on the quiet channel
            }
        }
        EXPECT_LE (peak, ceiling);
        EXPECT_EQ (firstReduced, click + 480 - la) << lookahead;
    }
}

TEST (Condor, GainRecoversOverRelease)
{
    // After the click has passed, the gain returns from the ceiling towards 1: 63 % in Release.
    for (const float releaseMs : { 20.0f, 100.0f, 500.0f })
    {
        const float values[5] = { -6, 1, releaseMs, 0, 100 };
        auto engine = prepared (condor);
        std::vector<float> meter;
        for (int i = 0; i < 4 * 48000; ++i)
        {
            float left = i == 1000 ? 1.0f : 0.0f, right = 0.0f;
            engine.process (left, right, values);
            meter.push_back (engine.gainReduction());
        }
        const double floorGain = amplitude (-6.0);
        const double target = -decibels (floorGain + (1.0 - floorGain) * (1.0 - std::exp (-1.0)));
        // The click is in the window from frame 1000 + 480 - 48 to 1000 + 480.
        EXPECT_NEAR (millisecondsUntil (meter, 1000 + 480, target), releaseMs, 0.05 * releaseMs) << releaseMs;
    }
}

TEST (Condor, OutputNeverExceedsTheCeiling)
{
    // Loud programme pushed 36 dB, at every mix: the clamp holds; at mix 0 the output is the
    // input delayed by the latency (clamped).
    for (const float mix : { 0.0f, 40.0f, 100.0f })
    {
        const float values[5] = { -3, 5, 50, 36, mix };
        const float ceiling = std::pow (10.0f, -3.0f * 0.05f);
        auto engine = prepared (condor);
        Programme programme (rate, 8);
        std::vector<float> input;
        for (int i = 0; i < 96000; ++i)
        {
            const auto frame = programme.next();
            input.push_back (frame.left);
            float left = frame.left, right = frame.right;
            engine.process (left, right, values);
            ASSERT_LE (std::fabs (left), ceiling);
            ASSERT_LE (std::fabs (right), ceiling);
            if (mix == 0.0f)
                ASSERT_EQ (left, i >= 480 ? std::clamp (input[(std::size_t) i - 480], -ceiling, ceiling) : 0.0f) << i;
        }
    }
}

TEST (Condor, BeforePrepareOnlyClampsWithoutDelay)
{
    DynamicsEngine engine (condor);
    EXPECT_EQ (engine.latencySamples(), 0);
    const float values[5] = { -6, 5, 100, 0, 100 };
    const float ceiling = std::pow (10.0f, -6.0f * 0.05f);
    for (const float x : { 0.2f, 0.9f, -3.0f })
    {
        float left = x, right = -x;
        engine.process (left, right, values);
        EXPECT_EQ (left, std::clamp (x, -ceiling, ceiling));
        EXPECT_EQ (right, std::clamp (-x, -ceiling, ceiling));
    }
    EXPECT_EQ (engine.gainReduction(), 0.0f);
}

TEST (ShaperGateStereoLink, SignalInOneChannelMovesBothChannelsAlike)
{
    // Programme on the left and its copy 80 dB down on the right: the right channel cannot move
    // the shared detector, yet it must receive the left channel's gain on every frame.
    const std::vector<std::pair<int, std::vector<float>>> settings {
        { starling, { 9, -9, 80, 200, 0, 100 } },
        { heron, { -20, 40, 10, 50, 1, 4, 4, 100 } },
    };
    for (const auto& [product, values] : settings)
    {
        auto engine = prepared (product);
        Programme programme (rate, 12);
        double largestMismatchDb = 0.0, deepestDb = 0.0;
        for (int i = 0; i < 96000; ++i)
        {
            const float x = programme.next().left;
            float left = x, right = 1e-4f * x;
            engine.process (left, right, values.data());
            if (std::fabs (x) > 1e-3f)
            {
                const double gainDb = decibels (left / x);
                largestMismatchDb = std::max (largestMismatchDb, std::fabs (decibels (right / (1e-4f * x)) - gainDb));
                deepestDb = std::min (deepestDb, gainDb);
            }
        }
        EXPECT_LT (largestMismatchDb, 1e-4) << product;
        EXPECT_LT (deepestDb, -3.0) << product; // the material did move the gain
    }
}
