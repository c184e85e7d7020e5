#include "support/TimeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <numeric>
#include <tuple>

// The modulation, stereo and shifting products of the Time family, measured at 48 kHz: swept
// delays from a steady tone's instantaneous frequency, the phaser's response against the
// all-pass cascade's, the rotor's speed law, the tremolo's gains, the mid/side matrix, the
// doubler's pitches and the shifter's spectrum.
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr int choirloft = 41, contrail = 42, carousel = 43, whirl = 44, flicker = 45, panorama = 46, twinning = 47, drift = 48;

veksuite::TimeEngine prepared (int product, double sampleRate = rate)
{
    veksuite::TimeEngine engine (product);
    engine.prepare (sampleRate, 512);
    return engine;
}

double dB (double gain)
{
    return 20.0 * std::log10 (gain);
}

// A product run twice on a 440 Hz tone, once with its knobs still and once with `row` (whose value
// is 0) resent every frame as -0 and +0 in turn, which changes the values without changing what
// they mean: the largest difference between the two outputs.
double largestDifferenceWhenResent (int product, const TimeSettings& still, const char* row, int frames)
{
    auto resent = still;
    auto a = prepared (product), b = prepared (product);
    const auto input = sine (440.0, rate, 0.5f);
    double largestDifference = 0.0;
    for (int n = 0; n < frames; ++n)
    {
        resent.set (row, n % 2 == 0 ? -0.0f : 0.0f);
        auto [stillLeft, stillRight] = input (n);
        auto [resentLeft, resentRight] = input (n);
        a.process (stillLeft, stillRight, still.data());
        b.process (resentLeft, resentRight, resent.data());
        largestDifference = std::max ({ largestDifference, (double) std::abs (stillLeft - resentLeft), (double) std::abs (stillRight - resentRight) });
    }
    return largestDifference;
}
} // namespace

// A delay swept as depth x sin (2 pi rate t) ms moves a steady tone's frequency by
// f (1 - d'(t)): a swing of f x 2 pi x rate x depth / 1000 Hz, repeating at the LFO rate.
struct SweptDelayCase
{
    int product;
    float rate, depth;
};

class SweptDelay : public ::testing::TestWithParam<SweptDelayCase>
{
};

TEST_P (SweptDelay, ToneFrequencySwingsByTheDepthAtTheRate)
{
    const auto c = GetParam();
    TimeSettings settings (c.product);
    settings.set ("mix", 1.0f).set ("rate", c.rate).set ("depth", c.depth);
    if (c.product == choirloft)
        settings.set ("voices", 1.0f);
    else
        settings.set ("feedback", 0.0f).set ("delay", 0.0f).set ("throughzero", 1.0f);

    auto engine = prepared (c.product);
    const int frames = static_cast<int> (rate * (0.1 + 3.0 / c.rate));
    const auto out = render (engine, settings, frames, sine (1000.0, rate));
    const auto f = instantaneousFrequency (out.left, 4800, rate);

    const double swing = 1000.0 * 2.0 * pi * c.rate * c.depth * 0.001;
    double lowest = 1e9, highest = 0.0;
    std::vector<double> peakTimes; // times of the frequency's maxima, one per LFO cycle
    for (std::size_t i = 0; i < f.size(); ++i)
    {
        lowest = std::min (lowest, f[i][1]);
        highest = std::max (highest, f[i][1]);
        const bool rising = i > 0 && f[i][1] > 1000.0 + 0.9 * swing && f[i - 1][1] <= 1000.0 + 0.9 * swing;
        if (rising)
            peakTimes.push_back (f[i][0]);
    }
    EXPECT_NEAR ((highest - lowest) / 2.0, swing, 0.02 * swing);
    EXPECT_NEAR ((highest + lowest) / 2.0, 1000.0, 0.02 * swing);
    ASSERT_GE (peakTimes.size(), 2u);
    const double period = (peakTimes.back() - peakTimes.front()) / static_cast<double> (peakTimes.size() - 1);
    EXPECT_NEAR (1.0 / period, c.rate, 0.01 * c.rate);
}

const SweptDelayCase sweptDelayCases[] = {
    { choirloft, 2.0f, 10.0f }, { choirloft, 0.5f, 3.0f }, { choirloft, 8.0f, 1.0f },
    { contrail, 1.0f, 5.0f }, { contrail, 4.0f, 2.0f },
};
INSTANTIATE_TEST_SUITE_P (Products, SweptDelay, ::testing::ValuesIn (sweptDelayCases));

// With no sweep every Choirloft voice reads the lines at Delay: an impulse on the left reaches the
// even voices, panned by sin (2 pi v / 6) times min (1, Width), each 1 / V; then the width step.
TEST (ChoirloftVoices, CountPanAndWidthOfTheVoices)
{
    struct Case
    {
        float voices, width;
        int count;
    };
    for (const auto c : { Case { 1.0f, 1.0f, 1 }, Case { 2.5f, 1.0f, 3 }, Case { 2.4f, 0.5f, 2 }, Case { 6.0f, 2.0f, 6 }, Case { 6.0f, 0.0f, 6 } })
    {
        TimeSettings settings (choirloft);
        settings.set ("mix", 1.0f).set ("depth", 0.0f).set ("delay", 20.0f).set ("voices", c.voices).set ("width", c.width);
        auto engine = prepared (choirloft);
        const auto out = render (engine, settings, 1000, impulse (1.0f, 0.0f));

        double left = 0.0, right = 0.0;
        const double w = std::min (1.0f, c.width);
        for (int v = 0; v < c.count; v += 2)
        {
            const double pan = std::sin (2.0 * pi * v / 6.0);
            left += (1.0 - pan * w) / c.count;
            right += (1.0 + pan * w) / c.count;
        }
        const double mid = (left + right) / 2.0, side = (left - right) / 2.0 * c.width;
        EXPECT_NEAR (out.left[960], mid + side, 1e-6) << c.voices << " voices, width " << c.width;
        EXPECT_NEAR (out.right[960], mid - side, 1e-6) << c.voices << " voices, width " << c.width;
        EXPECT_EQ (firstAbove (out.left, 0.0f, 961), -1);
    }
}

// Contrail's latency is ceil (12 ms) and Drift's 64 samples; with no sweep, no offset and through
// zero, Contrail's wet read is the latency-delayed dry, so the output is the input delayed by the
// latency exactly, whatever the Mix.
TEST (ContrailLatency, DelayedDryExactlyAtAnyMixAndRate)
{
    for (const auto [sampleRate, latency] : { std::pair { 48000.0, 576 }, std::pair { 44100.0, 530 }, std::pair { 96000.0, 1152 } })
    {
        EXPECT_EQ (prepared (drift, sampleRate).latencySamples(), 64);
        for (float mix : { 1.0f, 0.35f })
        {
            auto engine = prepared (contrail, sampleRate);
            EXPECT_EQ (engine.latencySamples(), latency);
            TimeSettings settings (contrail);
            settings.set ("depth", 0.0f).set ("delay", 0.0f).set ("throughzero", 1.0f).set ("feedback", 0.0f).set ("mix", mix);
            const auto input = sine (997.0, sampleRate, 0.8f);
            const auto out = render (engine, settings, 3000, input);
            for (int n = 0; n < 3000; ++n)
                ASSERT_EQ (out.left[(std::size_t) n], n >= latency ? input (n - latency)[0] : 0.0f) << n;
        }
    }
}

// Through zero off puts the wet 11 ms after the dry; Wet polarity -1 inverts it.
TEST (ContrailThroughZero, OffDelaysTheWetBy11MillisecondsAndPolarityInverts)
{
    TimeSettings settings (contrail);
    settings.set ("depth", 0.0f).set ("delay", 0.0f).set ("throughzero", 0.0f).set ("feedback", 0.0f).set ("mix", 0.5f).set ("polarity", -1.0f);
    auto engine = prepared (contrail);
    const auto out = render (engine, settings, 2000, impulse (1.0f, 1.0f));
    EXPECT_EQ (firstAbove (out.left, 0.0f), 576);
    EXPECT_FLOAT_EQ (out.left[576], 0.5f);
    EXPECT_FLOAT_EQ (out.left[576 + 528], -0.5f);
    EXPECT_EQ (firstAbove (out.left, 0.0f, 577), 576 + 528);
}

// With its knobs still Contrail turns its sweep's sine by a fixed angle each frame; on a frame whose
// values changed it evaluates the sine directly. Resending the Offset as -0 and +0 in turn changes
// the values every frame without changing the sweep, so both ways must give the same output, over
// many re-anchorings of the rotation, at the fastest and deepest sweep.
TEST (ContrailSweep, StillKnobsGiveTheSameOutputAsValuesResentEveryFrame)
{
    TimeSettings still (contrail);
    still.set ("rate", 10.0f).set ("depth", 5.0f).set ("feedback", 0.9f).set ("mix", 0.5f).set ("delay", 0.0f);
    EXPECT_LT (largestDifferenceWhenResent (contrail, still, "delay", 5 * 48000), 1e-6);
}

// The phaser against its frequency response: N all-passes (-a + z^-1) / (1 - a z^-1) with
// a = (1 - V) / (1 + V), V = tan (pi f / fs), in a loop with one frame of delay and the feedback
// gain, blended with the dry by Mix: |(1 - m) + m A / (1 - fb z^-1 A)|, A = H^N.
struct PhaserCase
{
    float stages, feedback, mix, centre, frequency;
    int count;
};

class CarouselResponse : public ::testing::TestWithParam<PhaserCase>
{
};

TEST_P (CarouselResponse, SteadySineGainMatchesTheCascade)
{
    const auto c = GetParam();
    TimeSettings settings (carousel);
    settings.set ("stages", c.stages).set ("depth", 0.0f).set ("feedback", c.feedback).set ("mix", c.mix).set ("centre", c.centre);
    auto engine = prepared (carousel);
    const auto out = render (engine, settings, 48000, sine (c.frequency, rate));

    const double v = std::tan (pi * c.centre / rate), a = (1.0 - v) / (1.0 + v);
    const auto z1 = std::polar (1.0, -2.0 * pi * c.frequency / rate);
    const auto A = std::pow ((-a + z1) / (1.0 - a * z1), c.count);
    const double mix = c.mix, feedback = c.feedback;
    const double expected = std::abs ((1.0 - mix) + mix * A / (1.0 - feedback * z1 * A));
    const double measured = amplitudeAt (out.left, 24000, 24000, c.frequency, rate) / 0.5;
    EXPECT_NEAR (measured, expected, 1e-4 + 1e-3 * expected) << dB (measured) << " dB, expected " << dB (expected);
    EXPECT_NEAR (amplitudeAt (out.right, 24000, 24000, c.frequency, rate) / 0.5, expected, 1e-4 + 1e-3 * expected);
}

// Every frequency completes whole cycles in the half-second window.
const PhaserCase phaserCases[] = {
    { 2.0f, 0.0f, 0.5f, 700.0f, 700.0f, 2 },
    { 2.0f, 0.0f, 0.5f, 700.0f, 2000.0f, 2 },
    { 2.5f, 0.0f, 0.5f, 700.0f, 700.0f, 3 }, // halves away from zero
    { 12.0f, 0.0f, 0.5f, 700.0f, 56.0f, 12 },
    { 12.0f, 0.0f, 0.5f, 700.0f, 386.0f, 12 },
    { 12.0f, 0.0f, 1.0f, 700.0f, 1000.0f, 12 }, // the wet alone is an all-pass
    { 6.0f, 0.85f, 0.5f, 300.0f, 500.0f, 6 },
    { 6.0f, -0.85f, 0.5f, 3000.0f, 3000.0f, 6 },
    { 12.0f, 0.4f, 1.0f, 100.0f, 150.0f, 12 },
};
INSTANTIATE_TEST_SUITE_P (Settings, CarouselResponse, ::testing::ValuesIn (phaserCases));

// Notches at mix 0.5 lie where the cascade turns by an odd multiple of pi: each all-pass turns by
// 2 atan (tan (pi f / fs) / V), so tan (pi f / fs) = V tan ((2m + 1) pi / 2N): with 2 stages at the
// centre itself, with 12 stages at six frequencies (92.2, 290.1, 537.3, 911.8, 1684.3 and 5120.1 Hz
// for a 700 Hz centre).
TEST (CarouselNotches, TwelveStagesNotchAtTheDerivedFrequencies)
{
    TimeSettings settings (carousel);
    settings.set ("stages", 12.0f).set ("depth", 0.0f).set ("feedback", 0.0f).set ("mix", 0.5f).set ("centre", 700.0f);
    const double v = std::tan (pi * 700.0 / rate);
    for (int m = 0; m < 6; ++m)
    {
        const double notch = rate / pi * std::atan (v * std::tan ((2 * m + 1) * pi / 24.0));
        auto engine = prepared (carousel);
        const auto out = render (engine, settings, 48000, sine (notch, rate));
        double peak = 0.0;
        for (std::size_t n = 24000; n < out.left.size(); ++n)
            peak = std::max (peak, static_cast<double> (std::abs (out.left[n])));
        EXPECT_LT (dB (peak / 0.5), -50.0) << "notch " << m << " at " << notch << " Hz";
    }
}

// Depth d moves the break frequency to 2^(3 d sin) x centre; at Stereo phase 90 and the LFO still
// near 0 the right channel's sine is 1, so with Depth 1 its notch sits at 8 x centre while the
// left one's stays at the centre.
TEST (CarouselSweep, StereoPhaseAndDepthPlaceTheRightNotchThreeOctavesUp)
{
    TimeSettings settings (carousel);
    settings.set ("stages", 2.0f).set ("depth", 1.0f).set ("rate", 0.02f).set ("spread", 90.0f).set ("feedback", 0.0f).set ("mix", 0.5f).set ("centre", 300.0f);
    for (const auto [frequency, leftDeep, rightDeep] : { std::tuple { 300.0, true, false }, std::tuple { 2400.0, false, true } })
    {
        auto engine = prepared (carousel);
        const auto out = render (engine, settings, 2400, sine (frequency, rate));
        const double left = amplitudeAt (out.left, 1200, 1200, frequency, rate) / 0.5;
        const double right = amplitudeAt (out.right, 1200, 1200, frequency, rate) / 0.5;
        EXPECT_EQ (left < 0.05, leftDeep) << frequency << " Hz left " << dB (left) << " dB";
        EXPECT_EQ (right < 0.05, rightDeep) << frequency << " Hz right " << dB (right) << " dB";
    }
}

// The swept cascade with feedback against a model that runs it stage by stage in float, with the
// coefficient from the library's exp2 and tan: the engine forms its stages' outputs in pairs
// (and an odd last stage alone), which may differ only by float rounding.
TEST (CarouselCascade, SweptOutputFollowsTheStageByStageModel)
{
    for (const auto [stages, feedback] : { std::pair { 12, 0.85f }, std::pair { 11, -0.85f }, std::pair { 3, 0.6f }, std::pair { 2, 0.85f } })
    {
        TimeSettings settings (carousel);
        settings.set ("stages", (float) stages).set ("rate", 7.0f).set ("depth", 1.0f).set ("feedback", feedback);
        settings.set ("centre", 900.0f).set ("spread", 60.0f).set ("mix", 1.0f);
        auto engine = prepared (carousel);
        const auto input = [] (int n) {
            const double t = n / rate;
            return std::array<float, 2> { static_cast<float> (0.4 * std::sin (2.0 * pi * 220.0 * t) + 0.3 * std::sin (2.0 * pi * 3100.0 * t)),
                                          static_cast<float> (0.5 * std::sin (2.0 * pi * 1234.5 * t)) };
        };
        const auto out = render (engine, settings, 24000, input);

        float z[2][12] = {}, fedBack[2] = {};
        double phase = 0.0, worst = 0.0;
        for (int n = 0; n < 24000; ++n)
        {
            phase += 7.0f / rate;
            phase -= std::floor (phase);
            for (int c = 0; c < 2; ++c)
            {
                const double s = std::sin (2.0 * pi * phase + c * 60.0f * pi / 180.0);
                const double f = std::min (0.4 * rate, std::max (20.0, std::exp2 (3.0 * s) * 900.0));
                const double v = std::tan (f * pi / rate);
                const float a = static_cast<float> ((1.0 - v) / (1.0 + v));
                float signal = input (n)[(std::size_t) c] + feedback * fedBack[c];
                for (int i = 0; i < stages; ++i)
                {
                    const float o = z[c][i] - a * signal;
                    z[c][i] = std::abs (signal + a * o) < 1e-25f ? 0.0f : signal + a * o;
                    signal = o;
                }
                fedBack[c] = std::abs (signal) < 1e-25f ? 0.0f : signal;
                worst = std::max (worst, (double) std::abs (signal - (c == 0 ? out.left : out.right)[(std::size_t) n]));
            }
        }
        EXPECT_LT (worst, 2e-5) << stages << " stages, feedback " << feedback;
        std::cout << "[ figures  ] " << stages << " stages, feedback " << feedback << ": largest difference " << worst << "\n";
    }
}

// With its knobs still Carousel works out the next frame's coefficients a frame ahead; on a frame
// whose values changed it works them out there and then. Resending the Stereo phase as -0 and +0
// in turn changes the values every frame without changing the sweep, so both ways must give the
// very same output, across many of the LFO rotor's re-anchorings.
TEST (CarouselSweep, StillKnobsGiveTheSameOutputAsValuesResentEveryFrame)
{
    TimeSettings still (carousel);
    still.set ("rate", 10.0f).set ("depth", 1.0f).set ("feedback", 0.85f).set ("mix", 0.5f).set ("spread", 0.0f);
    EXPECT_EQ (largestDifferenceWhenResent (carousel, still, "spread", 3 * 48000), 0.0);
}

// The rotor approaches its target as a one-pole with the Acceleration time constant: switched to
// Fast from a settled 0.75 Hz it covers 63.2 % of the way to 6.3 Hz in Acceleration seconds.
TEST (WhirlRotor, SpeedCovers63PercentInTheAccelerationTime)
{
    for (float seconds : { 0.1f, 1.0f, 2.5f })
    {
        auto engine = prepared (whirl);
        TimeSettings slow (whirl);
        slow.set ("fast", 0.0f).set ("acceleration", 0.1f);
        render (engine, slow, 48000 * 4, [] (int) { return std::array<float, 2> { 0.0f, 0.0f }; });
        ASSERT_NEAR (engine.rotorSpeedHz(), 0.75, 1e-9);

        TimeSettings fast (whirl);
        fast.set ("fast", 1.0f).set ("acceleration", seconds);
        const double mark = 0.75 + (1.0 - std::exp (-1.0)) * (6.3 - 0.75);
        int frames = 0;
        float l = 0.0f, r = 0.0f;
        while (engine.rotorSpeedHz() < mark && frames < 48000 * 10)
            engine.process (l, r, fast.data()), ++frames;
        EXPECT_NEAR (frames, seconds * rate, 1.0) << seconds << " s";
    }
}

// The horn microphone's gain swings by 1 +- 0.5 x Mic distance at the rotor speed: with the horn
// alone and a tone above the crossover, the left level rises and falls 6.3 times a second.
TEST (WhirlRotor, HornTurnsAtTheRotorSpeed)
{
    TimeSettings settings (whirl);
    settings.set ("fast", 1.0f).set ("acceleration", 0.1f).set ("balance", 1.0f).set ("mic", 1.0f).set ("mix", 1.0f);
    auto engine = prepared (whirl);
    const auto out = render (engine, settings, 48000 * 3, sine (6000.0, rate, 0.1f));
    // Level per 2 ms block (12 cycles); count its upward crossings of the mean after the run-up.
    std::vector<double> level;
    for (std::size_t start = 48000; start + 96 <= out.left.size(); start += 96)
        level.push_back (amplitudeAt (out.left, (int) start, 96, 6000.0, rate));
    const double mean = std::accumulate (level.begin(), level.end(), 0.0) / static_cast<double> (level.size());
    int rises = 0;
    for (std::size_t i = 1; i < level.size(); ++i)
        rises += level[i - 1] < mean && level[i] >= mean;
    EXPECT_NEAR (rises, 2.0 * 6.3, 1.0);
}

// Flicker's gains against a direct model: L = 1 - (F (theta) + 1) depth / 2 with
// F (x) = (sin x + s sin 3x / 3 + s sin 5x / 5) / (1 + 0.5333333 s), the right one at theta plus
// the Stereo phase or, in Pan mode, plus pi, which mirrors it: L + R = 2 - depth.
TEST (FlickerGains, ShapesPhaseAndMirroredPan)
{
    struct Case
    {
        float rate, shape, depth, phase, pan;
    };
    for (const auto c : { Case { 5.0f, 0.0f, 0.8f, 0.0f, 0.0f }, Case { 3.0f, 1.0f, 1.0f, 90.0f, 0.0f },
                          Case { 0.5f, 0.5f, 0.6f, 30.0f, 1.0f }, Case { 10.0f, 1.0f, 1.0f, 0.0f, 1.0f } })
    {
        TimeSettings settings (flicker);
        settings.set ("rate", c.rate).set ("shape", c.shape).set ("depth", c.depth).set ("phase", c.phase).set ("pan", c.pan).set ("mix", 1.0f);
        auto engine = prepared (flicker);
        const auto out = render (engine, settings, 48000, [] (int) { return std::array<float, 2> { 1.0f, 1.0f }; });

        const auto F = [&] (double x) { return (std::sin (x) + c.shape * std::sin (3 * x) / 3 + c.shape * std::sin (5 * x) / 5) / (1 + 0.5333333 * c.shape); };
        const double offset = c.pan >= 0.5f ? pi : c.phase * pi / 180.0;
        double worst = 0.0;
        for (int n = 0; n < 48000; ++n)
        {
            const double theta = 2.0 * pi * std::fmod ((n + 1) * static_cast<double> (c.rate) / rate, 1.0);
            worst = std::max (worst, std::abs (out.left[(std::size_t) n] - (1.0 - 0.5 * (F (theta) + 1.0) * c.depth)));
            worst = std::max (worst, std::abs (out.right[(std::size_t) n] - (1.0 - 0.5 * (F (theta + offset) + 1.0) * c.depth)));
            if (c.pan >= 0.5f)
                ASSERT_NEAR (out.left[(std::size_t) n] + out.right[(std::size_t) n], 2.0 - c.depth, 1e-6) << n;
        }
        EXPECT_LT (worst, 1e-6) << "rate " << c.rate << " shape " << c.shape;
    }
}

// Panorama at Width 1, Bass mono 0, Output 0 dB and Balance 0 returns every input exactly.
TEST (PanoramaMatrix, UnitySettingPassesTheInputUnchanged)
{
    TimeSettings settings (panorama);
    settings.set ("bassmono", 0.0f);
    auto engine = prepared (panorama);
    Rendered in;
    const auto out = render (engine, settings, 20000, [&] (int n) {
        const float l = std::sin (0.013f * n) * (n % 7 == 0 ? 1e-7f : 0.9f), r = std::cos (0.031f * n) * (n % 5 == 0 ? 3e6f : 0.3f);
        in.left.push_back (l), in.right.push_back (r);
        return std::array<float, 2> { l, r };
    });
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

// Side-only sines: Bass mono 1 removes the side's low-pass part (what remains is 1 - H of the
// one-pole at the Bass cutoff), Width scales the side, Output scales both and Balance lowers one.
TEST (PanoramaMatrix, BassFoldWidthOutputAndBalance)
{
    struct Case
    {
        float width, bassMono, cutoff, balance, outputDb, frequency;
    };
    for (const auto c : { Case { 1, 1, 150, 0, 0, 40 }, Case { 1, 1, 150, 0, 0, 2000 }, Case { 2, 0.5f, 500, 0, 0, 300 },
                          Case { 0.5f, 1, 40, 0.5f, 6, 100 }, Case { 1, 0, 150, -0.25f, -18, 1000 } })
    {
        TimeSettings settings (panorama);
        settings.set ("width", c.width).set ("bassmono", c.bassMono).set ("frequency", c.cutoff).set ("rotation", c.balance).set ("output", c.outputDb);
        auto engine = prepared (panorama);
        const auto out = render (engine, settings, 48000, [&] (int n) {
            const auto x = 0.5f * static_cast<float> (std::sin (2.0 * pi * c.frequency * n / rate));
            return std::array<float, 2> { x, -x };
        });
        const double k = 1.0 - std::exp (-2.0 * pi * c.cutoff / rate);
        const auto z1 = std::polar (1.0, -2.0 * pi * c.frequency / rate);
        const double side = std::abs (1.0 - c.bassMono * k / (1.0 - (1.0 - k) * z1)) * c.width * std::pow (10.0, c.outputDb / 20.0);
        const double left = side * (c.balance > 0 ? 1.0 - c.balance : 1.0), right = side * (c.balance < 0 ? 1.0 + c.balance : 1.0);
        EXPECT_NEAR (amplitudeAt (out.left, 24000, 24000, c.frequency, rate) / 0.5, left, 1e-4) << c.frequency << " Hz";
        EXPECT_NEAR (amplitudeAt (out.right, 24000, 24000, c.frequency, rate) / 0.5, right, 1e-4) << c.frequency << " Hz";
    }
}

// Twinning: the left voice sounds Detune cents down, the right voice Detune cents up; at Spread 1
// each stays on its side. Within a grain both taps move at the shifted pitch; where the crossfade
// moves from one to the other the tone's phase slides a little, so the typical (median) frequency
// between zero crossings is the measure.
TEST (TwinningVoices, EachVoiceIsShiftedByTheDetune)
{
    const auto median = [] (std::vector<std::array<double, 2>> f) {
        std::sort (f.begin(), f.end(), [] (const auto& a, const auto& b) { return a[1] < b[1]; });
        return f[f.size() / 2][1];
    };
    for (float cents : { 9.0f, 30.0f })
    {
        TimeSettings settings (twinning);
        settings.set ("detune", cents).set ("mix", 1.0f).set ("spread", 1.0f);
        auto engine = prepared (twinning);
        const auto out = render (engine, settings, 48000 * 4, sine (1000.0, rate));
        const double down = 1000.0 * std::exp2 (-cents / 1200.0), up = 1000.0 * std::exp2 (cents / 1200.0);
        EXPECT_NEAR (median (instantaneousFrequency (out.left, 4800, rate)), down, 0.05) << cents;
        EXPECT_NEAR (median (instantaneousFrequency (out.right, 4800, rate)), up, 0.05) << cents;
    }
}

// Drift: the 64-tap-delayed tone times the carrier leaves 1000 + Shift Hz; the unwanted sideband
// is what the Hilbert pair's magnitude g at 1000 Hz leaves of it, (1 - g) / (1 + g) of the wanted
// one, with g derived here from the windowed coefficients (0.99931 at 1000 Hz: 69 dB down). Ring
// blend 1 gives both sidebands at half amplitude; the right channel adds the Stereo offset.
double hilbertMagnitude (double frequency)
{
    double g = 0.0;
    for (int i = 1; i <= 63; i += 2)
    {
        const int j = 64 + i;
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * j / 128.0) + 0.08 * std::cos (4.0 * pi * j / 128.0);
        g += 2.0 * (2.0 / (pi * i)) * window * std::sin (2.0 * pi * frequency * i / rate);
    }
    return g;
}

TEST (DriftShift, SingleSidebandAndRingModulationSpectra)
{
    struct Case
    {
        float shift, ring, stereo;
        double wanted, unwanted;
    };
    const double g = hilbertMagnitude (1000.0);
    for (const auto c : { Case { 100, 0, 0, (1 + g) / 2, (1 - g) / 2 }, Case { -100, 0, 0, (1 + g) / 2, (1 - g) / 2 }, Case { 100, 1, 0, 0.5, 0.5 },
                          Case { 100, 0, 50, (1 + g) / 2, (1 - g) / 2 } })
    {
        TimeSettings settings (drift);
        settings.set ("shift", c.shift).set ("ring", c.ring).set ("stereo", c.stereo).set ("mix", 1.0f);
        auto engine = prepared (drift);
        const auto out = render (engine, settings, 48000, sine (1000.0, rate));
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& x = channel == 0 ? out.left : out.right;
            const double shift = c.shift + (channel == 1 ? c.stereo : 0.0f);
            const double wanted = amplitudeAt (x, 24000, 24000, 1000.0 + shift, rate) / 0.5;
            const double unwanted = amplitudeAt (x, 24000, 24000, 1000.0 - shift, rate) / 0.5;
            EXPECT_NEAR (wanted, c.wanted, 1e-4) << c.shift << " Hz, channel " << channel;
            EXPECT_NEAR (unwanted, c.unwanted, 1e-4) << c.shift << " Hz, channel " << channel;
            if (c.ring == 0)
                EXPECT_LT (unwanted, 0.01 * wanted) << "the unwanted sideband lies less than 40 dB down";
            EXPECT_LT (amplitudeAt (x, 24000, 24000, 1000.0, rate) / 0.5, 1e-4);
        }
    }
}

// Mix 0 leaves Drift's dry path alone: the input delayed by the 64-sample latency, exactly.
TEST (DriftShift, DryPathIsTheInputDelayedBy64)
{
    TimeSettings settings (drift);
    settings.set ("mix", 0.0f);
    auto engine = prepared (drift);
    const auto input = sine (313.0, rate, 0.7f);
    const auto out = render (engine, settings, 1000, input);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (out.right[(std::size_t) n], n >= 64 ? input (n - 64)[1] : 0.0f) << n;
}
