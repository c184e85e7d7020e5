#include "engines/colour/ColourEngine.h"
#include "support/ColourSettings.h"
#include "support/ColourDriveModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

// The eleven drive products measured on signals against a direct model of their formulas
// (support/ColourDriveModel.h), and the behaviours the model leaves out: hiss, the offset's
// decay, the tape's wow and flutter.
using namespace veksuite;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// Left channel of the engine and of the model for a sine of the given amplitude and frequency
// (the right channel carries the same sine a quarter period later).
struct Rendered
{
    std::vector<double> engine, model;
};

Rendered renderSine (ProductId id, const ColourSettings& settings, double frequency, double amplitude, int frames)
{
    ColourEngine engine (id);
    engine.prepare (rate, 512);
    ColourDriveModel model (id, settings.values, settings.descriptor.count, rate);
    Rendered out;
    for (int n = 0; n < frames; ++n)
    {
        const double phase = 2.0 * pi * frequency * n / rate;
        float left = static_cast<float> (amplitude * std::sin (phase)), right = static_cast<float> (amplitude * std::cos (phase));
        double modelLeft = left, modelRight = right;
        engine.process (left, right, settings.values);
        model.process (modelLeft, modelRight);
        out.engine.push_back (left);
        out.model.push_back (modelLeft);
    }
    return out;
}

// Amplitude (dBFS) of the component at `frequency` over the last `frames` samples, which must hold
// a whole number of its cycles: one bin of the discrete Fourier transform of that window.
double levelDb (const std::vector<double>& x, double frequency, int frames)
{
    std::complex<double> sum = 0.0;
    const std::size_t start = x.size() - (std::size_t) frames;
    for (int n = 0; n < frames; ++n)
        sum += x[start + (std::size_t) n] * std::polar (1.0, -2.0 * pi * frequency * n / rate);
    return 20.0 * std::log10 (std::max (2.0 * std::abs (sum) / frames, 1e-15));
}

// Power of everything but DC and the fundamental, relative to the fundamental (dB).
double residueDb (const std::vector<double>& x, double frequency, int frames)
{
    const std::size_t start = x.size() - (std::size_t) frames;
    double sum = 0.0, squares = 0.0;
    for (std::size_t n = start; n < x.size(); ++n)
    {
        sum += x[n];
        squares += x[n] * x[n];
    }
    const double mean = sum / frames;
    const double fundamental = std::pow (10.0, levelDb (x, frequency, frames) / 10.0) / 2.0; // sine power
    return 10.0 * std::log10 (std::max (squares / frames - mean * mean - fundamental, 1e-30) / fundamental);
}

struct DriveCase
{
    ProductId id;
    const char* name;
    int driveRow;
    float drives[3];
};

const DriveCase driveCases[] = {
    { 21, "Spindle", 0, { 0, 12, 24 } },    { 22, "Capstan", 0, { 0, 9, 18 } },  { 23, "Keepsake", 0, { 0, 12, 24 } },
    { 24, "Cinder", 0, { 0, 15, 30 } },     { 25, "Lodestone", 0, { 0, 15, 30 } }, { 26, "Throttle", 2, { 0, 12, 24 } },
    { 27, "Fang", 0, { 0, 18, 36 } },       { 28, "Bramble", 0, { 0, 18, 36 } }, { 29, "Origami", 0, { 1, 4, 12 } },
    { 52, "Anvil", 0, { 0, 21, 42 } },      { 54, "Bedrock", 0, { 0, 15, 30 } },
};

// Keepsake's hiss is measured on its own; everything else runs at the defaults.
ColourSettings quietColourSettings (ProductId id)
{
    ColourSettings settings (id);
    if (id == 23)
        settings.set (2, 0.0f);
    return settings;
}
} // namespace

// A 1 kHz sine at -6 dBFS through every product at three drive settings: the fundamental and
// harmonics 2..10 agree with the direct model within 0.2 dB wherever the model puts them above
// -90 dBFS; where it puts nothing, the engine adds nothing above -80 dBFS.
TEST (ColourDrive, HarmonicsOfA1kHzSineMatchTheDirectModel)
{
    constexpr int settle = 9600, window = 9600; // the window holds 200 cycles
    for (const auto& c : driveCases)
    {
        for (float drive : c.drives)
        {
            const auto settings = quietColourSettings (c.id).set (c.driveRow, drive);
            const auto out = renderSine (c.id, settings, 1000.0, 0.5, settle + window);
            std::printf ("%-9s drive %4.1f:", c.name, drive);
            for (int harmonic = 1; harmonic <= 10; ++harmonic)
            {
                const double engineDb = levelDb (out.engine, 1000.0 * harmonic, window);
                const double modelDb = levelDb (out.model, 1000.0 * harmonic, window);
                if (harmonic <= 5)
                    std::printf (" H%d %7.2f/%7.2f", harmonic, engineDb, modelDb);
                if (modelDb > -90.0)
                    EXPECT_NEAR (engineDb, modelDb, 0.2) << c.name << " drive " << drive << " harmonic " << harmonic;
                else
                    EXPECT_LT (engineDb, -80.0) << c.name << " drive " << drive << " harmonic " << harmonic;
            }
            std::printf (" (dBFS engine/model)\n");
        }
    }
}

// A full-scale 15 kHz sine at the strongest drive: every harmonic lies above Nyquist, so all that
// is not the fundamental (or DC) is alias. The engine keeps it at what the design's filters let
// through (the direct model's figure) and far below a curve applied without oversampling.
TEST (ColourDrive, AliasingOfA15kHzSineStaysAtTheDesignedFilters)
{
    constexpr int settle = 4800, window = 9600; // 3000 cycles
    for (const auto& c : driveCases)
    {
        auto settings = quietColourSettings (c.id).set (c.driveRow, c.drives[2]);
        if (c.id == 21 || c.id == 23)
            settings.set (3, 0.0f); // no wow or flutter: their sidebands would count as alias
        const auto out = renderSine (c.id, settings, 15000.0, 1.0, settle + window);

        ColourDriveModel shape (c.id, settings.values, settings.descriptor.count, rate);
        std::vector<double> naive;
        for (int n = 0; n < settle + window; ++n)
            naive.push_back (shape.curve (std::sin (2.0 * pi * 15000.0 * n / rate)));

        const double engineDb = residueDb (out.engine, 15000.0, window);
        const double modelDb = residueDb (out.model, 15000.0, window);
        std::printf ("%-9s alias %7.2f dB (model %7.2f dB, curve without oversampling %7.2f dB) re fundamental\n", c.name, engineDb, modelDb,
                     residueDb (naive, 15000.0, window));
        EXPECT_LT (engineDb, modelDb + 0.5) << c.name;
    }
}

// The tape products' modulated read, measured from the instantaneous frequency of a steady 1 kHz
// sine (zero crossings): a delay of depth x (sin(2 pi 0.8 t) + 0.15 sin(2 pi 7.3 t)) ms swings
// the frequency by f0 x 0.001 depth x 2 pi 0.8 (wow) and f0 x 0.001 depth x 0.15 x 2 pi 7.3
// (flutter).
TEST (ColourDrive, WowAndFlutterRatesAndDepths)
{
    struct Case
    {
        ProductId id;
        const char* name;
        float rows[3][2]; // row, value
        double depth;      // ms
    };
    const Case cases[] = {
        { 21, "Spindle", { { 3, 1.0f }, { 0, 0.0f }, { 4, 0.0f } }, 1.0 },
        { 21, "Spindle", { { 3, 0.35f }, { 0, 0.0f }, { 4, 0.0f } }, 0.35 },
        { 23, "Keepsake", { { 3, 1.0f }, { 1, 0.5f }, { 2, 0.0f } }, 0.8 },
        { 23, "Keepsake", { { 3, 0.2f }, { 1, 0.3f }, { 2, 0.0f } }, 0.12 },
    };
    constexpr int settle = 4800, frames = 10 * 48000; // 8 wow cycles, 73 flutter cycles
    for (const auto& c : cases)
    {
        auto settings = ColourSettings (c.id);
        for (const auto& row : c.rows)
            settings.set (static_cast<int> (row[0]), row[1]);
        ColourEngine engine (c.id);
        engine.prepare (rate, 512);

        // Upward zero crossings, interpolated linearly; one frequency per period at its middle.
        std::vector<double> times, deviations;
        double previousSample = 0.0, previousCrossing = -1.0;
        for (int n = 0; n < settle + frames; ++n)
        {
            float left = static_cast<float> (0.1 * std::sin (2.0 * pi * 1000.0 * n / rate)), right = left;
            engine.process (left, right, settings.values);
            if (n > settle && previousSample < 0.0 && left >= 0.0f)
            {
                const double crossing = (n - 1 + previousSample / (previousSample - left)) / rate;
                if (previousCrossing > 0.0)
                {
                    times.push_back (0.5 * (crossing + previousCrossing));
                    deviations.push_back (1.0 / (crossing - previousCrossing) - 1000.0);
                }
                previousCrossing = crossing;
            }
            previousSample = left;
        }

        auto amplitudeAt = [&] (double hz) {
            std::complex<double> sum = 0.0;
            for (std::size_t i = 0; i < times.size(); ++i)
                sum += deviations[i] * std::polar (1.0, -2.0 * pi * hz * times[i]);
            return 2.0 * std::abs (sum) / static_cast<double> (times.size());
        };
        // The two strongest peaks of the deviation's spectrum from 0.2 to 20 Hz.
        double peaks[2] = { 0.0, 0.0 }, peakRates[2] = { 0.0, 0.0 };
        double before = 0.0, here = amplitudeAt (0.2);
        for (double hz = 0.2; hz < 20.0; hz += 0.05)
        {
            const double after = amplitudeAt (hz + 0.05);
            if (here > before && here >= after)
            {
                const int slot = here > peaks[0] ? 0 : (here > peaks[1] ? 1 : 2);
                if (slot == 0)
                {
                    peaks[1] = peaks[0];
                    peakRates[1] = peakRates[0];
                }
                if (slot < 2)
                {
                    peaks[slot] = here;
                    peakRates[slot] = hz;
                }
            }
            before = here;
            here = after;
        }
        const double wowRate = std::min (peakRates[0], peakRates[1]), flutterRate = std::max (peakRates[0], peakRates[1]);
        const double wow = amplitudeAt (0.8), flutter = amplitudeAt (7.3);
        const double expectedWow = 1000.0 * 0.001 * c.depth * 2.0 * pi * 0.8;
        const double expectedFlutter = 1000.0 * 0.001 * c.depth * 0.15 * 2.0 * pi * 7.3;
        std::printf ("%-8s depth %.2f ms: wow %.2f Hz at +-%.3f Hz (expected %.3f), flutter %.2f Hz at +-%.3f Hz (expected %.3f)\n", c.name, c.depth,
                     wowRate, wow, expectedWow, flutterRate, flutter, expectedFlutter);
        EXPECT_NEAR (wowRate, 0.8, 0.05) << c.name;
        EXPECT_NEAR (flutterRate, 7.3, 0.05) << c.name;
        EXPECT_NEAR (wow, expectedWow, 0.01 * expectedWow) << c.name;
        EXPECT_NEAR (flutter, expectedFlutter, 0.01 * expectedFlutter) << c.name;
    }
}

// From silence, Keepsake's hiss is white noise at Noise x 0.003 (RMS 1/sqrt(3) of that) through
// the DC blocker, whose power gain for white noise is 2 / (1 + 0.995).
TEST (ColourDrive, KeepsakeHissFromSilence)
{
    for (float noise : { 1.0f, 0.25f })
    {
        ColourEngine engine (23);
        engine.prepare (rate, 512);
        const auto settings = ColourSettings (23).set (2, noise);
        double squares = 0.0;
        constexpr int frames = 96000;
        for (int n = 0; n < frames; ++n)
        {
            float left = 0.0f, right = 0.0f;
            engine.process (left, right, settings.values);
            squares += left * left + right * right;
        }
        const double expected = noise * 0.003 / std::sqrt (3.0) * std::sqrt (2.0 / 1.995);
        EXPECT_NEAR (std::sqrt (squares / (2.0 * frames)), expected, 0.01 * expected) << noise;
    }
}

// From silence, Origami's Offset gives the constant fold(Fold x Offset) (the negative side scaled
// by Symmetry), which the DC blocker removes: 1/e of the peak 200 samples later, exact silence at
// the end.
TEST (ColourDrive, OrigamiOffsetDecaysWithTheDcBlocker)
{
    struct Case
    {
        float fold, symmetry, offset, peak;
    };
    const Case cases[] = { { 2, 1, 0.5f, 1.0f }, { 3, 0.2f, -0.5f, -0.3f }, { 12, 1, 0.3f, -0.4f } }; // 3.6 folds to -0.4
    for (const auto& c : cases)
    {
        ColourEngine engine (29);
        engine.prepare (rate, 512);
        const auto settings = ColourSettings (29).set (0, c.fold).set (1, c.symmetry).set (2, c.offset);
        std::vector<float> out;
        for (int n = 0; n < 48000; ++n)
        {
            float left = 0.0f, right = 0.0f;
            engine.process (left, right, settings.values);
            out.push_back (left);
        }
        std::size_t peakAt = 0;
        for (std::size_t n = 0; n < 50; ++n)
            peakAt = std::abs (out[n]) > std::abs (out[peakAt]) ? n : peakAt;
        EXPECT_NEAR (out[peakAt], c.peak, 0.02 * std::abs (c.peak)) << c.offset;
        std::size_t decayed = peakAt;
        while (std::abs (out[decayed]) > std::abs (out[peakAt]) * std::exp (-1.0))
            ++decayed;
        EXPECT_NEAR (static_cast<double> (decayed - peakAt), 200.0, 2.0) << c.offset;
        EXPECT_EQ (out.back(), 0.0f);
    }
}
