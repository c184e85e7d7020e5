#include "engines/dynamics/DynamicsEngine.h"
#include "engines/dynamics/SinCos.h"
#include "support/CookbookModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

// Vesper: three parallel band-pass resonators at a vowel's formants. The formant table is
// restated here; the peaks are read from the engine's impulse response.
using namespace veksuite;

namespace
{
constexpr int vesper = 20;
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
const double formantTable[5][3] = { { 800, 1150, 2900 }, { 400, 1700, 2600 }, { 300, 2200, 3000 }, { 500, 800, 2600 }, { 350, 650, 2400 } };
const double weights[3] = { 1.0, 0.7, 0.4 };

// Rows: vowel, morph, rate (Hz), depth, resonance (Q), shift (semitones), output (dB), mix (%).
std::vector<float> still (float vowel, float morph, float q, float shift) { return { vowel, morph, 0, 0, q, shift, 0, 100 }; }

std::vector<double> impulseResponse (const std::vector<float>& values, int frames)
{
    DynamicsEngine engine (vesper);
    engine.prepare (rate, 512);
    std::vector<double> response ((size_t) frames);
    for (int n = 0; n < frames; ++n)
    {
        float left = n == 0 ? 1.0f : 0.0f, right = left;
        engine.process (left, right, values.data());
        response[(size_t) n] = left;
    }
    return response;
}

double magnitudeAt (const std::vector<double>& response, double f)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * f / rate);
    std::complex<double> rotor = 1.0;
    for (double h : response)
        sum += h * rotor, rotor *= step;
    return std::abs (sum);
}

// The three resonators summed with their weights, evaluated directly.
double modelMagnitude (const double formants[3], double q, double f)
{
    std::complex<double> sum = 0.0;
    for (int j = 0; j < 3; ++j)
        sum += weights[j] * cookbook::response (cookbook::bandPass, formants[j], q, 0.0, rate, f);
    return std::abs (sum);
}

struct Peak
{
    double frequency, magnitude;
};

// The highest point of a magnitude function within +-6 % of a frequency, on a 0.5 Hz grid.
template <typename Magnitude>
Peak peakNear (double centre, Magnitude&& magnitude)
{
    Peak best { 0.0, -1.0 };
    for (double f = 0.94 * centre; f <= 1.06 * centre; f += 0.5)
        if (const double m = magnitude (f); m > best.magnitude)
            best = { f, m };
    return best;
}
} // namespace

TEST (Vesper, ResonatorsPeakAtTheFormantsWithTheirWeights)
{
    struct Case
    {
        const char* what;
        std::vector<float> values;
        double formants[3];
    };
    const double shift7 = std::pow (2.0, 7.0 / 12.0);
    const Case cases[] = {
        { "vowel 0", still (0, 0, 15, 0), { 800, 1150, 2900 } },
        { "vowel 2", still (2, 0, 15, 0), { 300, 2200, 3000 } },
        { "vowel 4", still (4, 0, 15, 0), { 350, 650, 2400 } },
        { "vowel 2.5: geometric means of 2 and 3", still (2, 0.5f, 15, 0),
          { std::sqrt (300.0 * 500.0), std::sqrt (2200.0 * 800.0), std::sqrt (3000.0 * 2600.0) } },
        { "vowel 1 shifted up 7 semitones", still (1, 0, 15, 7), { 400 * shift7, 1700 * shift7, 2600 * shift7 } },
        { "vowel 4 morphed past the end stays 4", still (4, 1, 15, 0), { 350, 650, 2400 } },
        { "vowel 0 morphed below 0 stays 0", still (0, -1, 15, 0), { 800, 1150, 2900 } },
        { "vowel 3 an octave down at Q 8", still (3, 0, 8, -12), { 250, 400, 1300 } },
    };
    for (const auto& c : cases)
    {
        const auto response = impulseResponse (c.values, 24000);
        const double q = c.values[4];
        for (int j = 0; j < 3; ++j)
        {
            const auto measured = peakNear (c.formants[j], [&] (double f) { return magnitudeAt (response, f); });
            const auto model = peakNear (c.formants[j], [&] (double f) { return modelMagnitude (c.formants, q, f); });
            // The peak sits at the formant, at its weight; the neighbours' skirts move it a little.
            EXPECT_NEAR (measured.frequency / c.formants[j], 1.0, 0.01) << c.what << ", formant " << j + 1;
            EXPECT_NEAR (20.0 * std::log10 (measured.magnitude / weights[j]), 0.0, 0.5) << c.what << ", formant " << j + 1;
            // And exactly where the directly evaluated resonators put it.
            EXPECT_NEAR (measured.frequency, model.frequency, 0.5) << c.what << ", formant " << j + 1;
            EXPECT_NEAR (20.0 * std::log10 (measured.magnitude / model.magnitude), 0.0, 0.05) << c.what << ", formant " << j + 1;
        }
    }
}

TEST (Vesper, ModulationSweepsTheFormantsAtTheRate)
{
    // Rate 3 Hz, depth 1.5 around vowel 2: the first resonator's design follows
    // P = 2 + 1.5 sin(2 pi 3 n / fs) through the table on every frame for three periods.
    const std::vector<float> values { 2, 0, 3, 1.5f, 5, 0, 0, 100 };
    DynamicsEngine engine (vesper);
    engine.prepare (rate, 512);
    for (int n = 0; n < 48000; ++n)
    {
        float left = 0.1f, right = 0.1f;
        engine.process (left, right, values.data());
        const double position = 2.0 + 1.5 * std::sin (2.0 * pi * 3.0 * n / rate);
        const int lower = static_cast<int> (position);
        const double fraction = position - lower;
        const double expected = std::exp (fraction * std::log (formantTable[std::min (lower + 1, 4)][0]) + (1.0 - fraction) * std::log (formantTable[lower][0]));
        ASSERT_NEAR (engine.section (0).frequency / expected, 1.0, 1e-5) << "frame " << n;
    }
}

// The resonators' angles run over 0 .. pi (w0 of 5 Hz up to 0.45 times any rate). Their sine and
// cosine, two at a time, stay within 2 units in the last place of the C library's over that range,
// on a fine grid and on each side of the quadrant boundaries pi/4, pi/2, 3pi/4 and pi.
TEST (Vesper, ResonatorSinCosWithinTwoUlpsOfTheLibrary)
{
    std::vector<double> angles;
    for (int i = 0; i <= 400000; ++i)
        angles.push_back (pi * i / 400000.0);
    for (double boundary : { pi / 4.0, pi / 2.0, 3.0 * pi / 4.0, pi })
    {
        double below = boundary, above = boundary;
        for (int step = 0; step < 64; ++step)
        {
            angles.push_back (below = std::nextafter (below, 0.0));
            angles.push_back (above = std::nextafter (above, 4.0));
        }
    }

    double worstUlps = 0.0;
    const auto check = [&worstUlps] (double value, double reference) {
        const double ulp = std::nextafter (std::fabs (reference), HUGE_VAL) - std::fabs (reference);
        worstUlps = std::max (worstUlps, std::fabs (value - reference) / ulp);
    };
    for (std::size_t i = 0; i + 1 < angles.size(); i += 2)
    {
        const SinCosLanes both = sinCos (Lanes (angles[i], angles[i + 1]));
        check (both.sin.first(), std::sin (angles[i]));
        check (both.cos.first(), std::cos (angles[i]));
        check (both.sin.second(), std::sin (angles[i + 1]));
        check (both.cos.second(), std::cos (angles[i + 1]));
    }
    EXPECT_LE (worstUlps, 2.0);
    std::printf ("worst error %.3f ulp\n", worstUlps);

    const SinCosLanes zero = sinCos (Lanes (0.0));
    EXPECT_EQ (zero.sin.first(), 0.0);
    EXPECT_EQ (zero.cos.first(), 1.0);
}
