#include "engines/dynamics/DynamicsEngine.h"
#include "support/CookbookModel.h"
#include "support/SineMeasure.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

// The six static equalisers (Garnet, Opal, Zephyr, Basalt, Lancet, Mosaic), measured with sines
// and compared with their section chains evaluated directly from the cookbook formulas.
using namespace veksuite;
using cookbook::response;

namespace
{
using Complex = std::complex<double>;

double gainOf (float dB) { return std::pow (10.0, dB / 20.0); }
Complex mixed (Complex wet, float mixPercent) { return (1.0 - mixPercent / 100.0) + mixPercent / 100.0 * wet; }

// Each product's chain as its table lists it: kinds, frequencies, Q or slope, gains, output, mix.
Complex expectedResponse (int product, const std::vector<float>& p, double fs, double f)
{
    switch (product)
    {
        case 11:
            return response (cookbook::lowShelf, p[2], 0.7, p[0], fs, f) * response (cookbook::lowShelf, p[2] * 1.8f, 0.55, -p[1], fs, f)
                   * response (cookbook::peak, p[5], p[6], p[3], fs, f) * response (cookbook::highShelf, p[5] * 1.3f, 0.65, -p[4], fs, f) * gainOf (p[7]);
        case 12:
            return mixed (response (cookbook::highPass, p[0], 0.707, 0, fs, f) * response (cookbook::lowShelf, 110, 0.7, p[1], fs, f)
                              * response (cookbook::peak, p[2], p[4], p[3], fs, f) * response (cookbook::highShelf, 9000, 0.7, p[5], fs, f) * gainOf (p[6]),
                          p[7]);
        case 13: return mixed (response (cookbook::highShelf, p[0], p[2], p[1], fs, f) * gainOf (p[3]), p[4]);
        case 14: return mixed (response (cookbook::highPass, p[0], p[3], 0, fs, f) * response (cookbook::lowShelf, p[1], 0.8, p[2], fs, f) * gainOf (p[4]), p[5]);
        case 15:
        {
            const float centres[6] = { 60, 180, 540, 1600, 4800, 12000 };
            Complex h = 1.0;
            for (int k = 0; k < 6; ++k)
                h *= response (cookbook::peak, centres[k] * p[6], p[7], p[k], fs, f);
            return h;
        }
        case 16:
        {
            const float centres[12] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
            Complex h = gainOf (p[12]);
            for (int k = 0; k < 12; ++k)
                h *= response (cookbook::peak, centres[k], 1.1 + 0.09 * std::abs (p[k]), p[k], fs, f);
            return h;
        }
        default: return 1.0;
    }
}

struct ResponseCase
{
    const char* what;
    int product;
    double rate;
    std::vector<float> values;
    std::vector<double> probes;
};

const ResponseCase responseCases[] = {
    { "Garnet low boost and cut together", 11, 48000, { 10, 8, 100, 0, 0, 8000, 0.7f, 0 }, { 30, 60, 100, 180, 250, 400, 1000, 5000 } },
    { "Garnet high boost under a high cut", 11, 48000, { 0, 0, 80, 12, 6, 10000, 1.5f, -3 }, { 1000, 3000, 8000, 10000, 13000, 16000, 20000 } },
    { "Garnet all four with the cut shelf clamped at 44.1 kHz", 11, 44100, { 6, 12, 300, 9, 18, 16000, 3, 4 }, { 50, 300, 540, 2000, 12000, 16000, 19000, 21000 } },
    { "Opal defaults: only the 20 Hz high-pass", 12, 48000, { 20, 0, 1000, 0, 0.8f, 0, 0, 100 }, { 8, 14, 20, 30, 60, 1000 } },
    { "Opal every stage, part mix", 12, 48000, { 120, 6, 2500, -9, 2.5f, 4, 2, 60 }, { 40, 90, 120, 300, 2000, 2500, 3200, 12000 } },
    { "Zephyr gentle slope boost", 13, 48000, { 4000, 9, 0.3f, -2, 100 }, { 500, 2000, 4000, 8000, 16000, 22000 } },
    { "Zephyr steep cut, part mix, at 44.1 kHz", 13, 44100, { 20000, -12, 1, 0, 70 }, { 5000, 12000, 19000, 21000 } },
    { "Basalt resonant peak above the cut", 14, 48000, { 60, 120, 6, 3, -1, 100 }, { 25, 45, 60, 64, 70, 90, 120, 400, 3000 } },
    { "Basalt gentle cut under a cut shelf", 14, 48000, { 15, 350, -12, 0.5f, 6, 80 }, { 10, 20, 100, 350, 1000 } },
    { "Lancet scaled up, top band at 18 kHz at 44.1 kHz", 15, 44100, { 6, -6, 3, -3, 9, -12, 1.5f, 2.5f }, { 90, 270, 810, 2400, 7200, 12000, 18000, 20000 } },
    { "Lancet scaled down with a broad Q", 15, 48000, { -18, 18, 0, 6, -6, 12, 0.5f, 0.25f }, { 30, 90, 270, 800, 2400, 6000, 15000 } },
    { "Mosaic proportional Q", 16, 48000, { 15, -6, 0, 3, -15, 0, 9, -9, 0, 12, 0, -3, -2 }, { 31, 63, 125, 250, 500, 1000, 2000, 3000, 6000, 16000 } },
    { "Mosaic top band clamped to 14.4 kHz at 32 kHz", 16, 32000, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 15, 0 }, { 4000, 8000, 12000, 14400, 15500 } },
};

void PrintTo (const ResponseCase& c, std::ostream* os) { *os << c.what; }

class StaticEqResponse : public ::testing::TestWithParam<ResponseCase>
{
};
} // namespace

TEST_P (StaticEqResponse, SteadyStateSinesMatchTheDirectlyEvaluatedChain)
{
    const auto& c = GetParam();
    for (double f : c.probes)
    {
        DynamicsEngine engine (c.product);
        engine.prepare (c.rate, 512);
        const auto measured = measureSine ([&] (float x, float& left, float& right) {
            left = x, right = -0.5f * x;
            engine.process (left, right, c.values.data());
        }, f, c.rate, 0.25f);
        const double expectedDb = 20.0 * std::log10 (std::abs (expectedResponse (c.product, c.values, c.rate, f)));
        EXPECT_NEAR (measured.leftDb(), expectedDb, 0.05) << c.what << " at " << f << " Hz";
        EXPECT_NEAR (measured.rightDb() - 20.0 * std::log10 (0.5), expectedDb, 0.05) << c.what << " at " << f << " Hz, right";
        EXPECT_EQ (engine.gainReduction(), 0.0f);
        for (int band = 0; band < 4; ++band)
            EXPECT_EQ (engine.bandGain (band), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, StaticEqResponse, ::testing::ValuesIn (responseCases));

TEST (StaticEq, ZeroGainsAreExactlyTransparent)
{
    // Garnet with every amount and Output at 0, Zephyr, Lancet and Mosaic with all gains at 0 dB:
    // the output is the input bit for bit, at any frequency, Q or scale.
    struct Case
    {
        int product;
        std::vector<float> values;
    };
    const Case cases[] = {
        { 11, { 0, 0, 300, 0, 0, 16000, 3, 0 } },
        { 13, { 2000, 0, 0.25f, 0, 100 } },
        { 15, { 0, 0, 0, 0, 0, 0, 1.5f, 10 } },
        { 16, std::vector<float> (13, 0.0f) },
    };
    for (const auto& c : cases)
    {
        DynamicsEngine engine (c.product);
        engine.prepare (44100.0, 512);
        Programme programme (44100.0, 3);
        for (int i = 0; i < 44100; ++i)
        {
            const auto frame = programme.next();
            float left = frame.left, right = frame.right;
            engine.process (left, right, c.values.data());
            ASSERT_EQ (std::memcmp (&left, &frame.left, sizeof (float)), 0) << c.product << " frame " << i;
            ASSERT_EQ (std::memcmp (&right, &frame.right, sizeof (float)), 0) << c.product << " frame " << i;
        }
    }
}

TEST (StaticEq, NewValuesAndPrepareRedesign)
{
    // Opal's mid bell moved to +12 dB, then the engine prepared at another rate and again at the
    // same rate (which resets the sections): each time the response is the current design's.
    DynamicsEngine engine (12);
    std::vector<float> values { 20, 0, 1000, 0, 0.8f, 0, 0, 100 };
    engine.prepare (48000.0, 512);
    const struct
    {
        float midGain;
        double rate;
        bool prepare;
    } steps[] = { { 0, 48000, false }, { 12, 48000, false }, { 12, 96000, true }, { 12, 96000, true } };
    for (const auto& step : steps)
    {
        if (step.prepare)
            engine.prepare (step.rate, 512);
        values[3] = step.midGain;
        const auto measured = measureSine ([&] (float x, float& l, float& r) {
            l = r = x;
            engine.process (l, r, values.data());
        }, 1000.0, step.rate, 0.1f, 0.5);
        EXPECT_NEAR (measured.leftDb(), 20.0 * std::log10 (std::abs (expectedResponse (12, values, step.rate, 1000.0))), 0.05)
            << step.midGain << " dB at " << step.rate;
    }
}

TEST (StaticEq, BellsStayBoundedWhenEverySettingJumpsEveryFrame)
{
    // Every row drawn at random on every frame, full-scale noise in. High broad bells whose
    // centre, Q and gain jump at random pump a transposed-direct-form section's states without
    // limit (beyond +80 dB here); the state-variable bells stay within a few times the largest
    // designed gain (+30 dB for Garnet with its output, about +36 dB for Lancet's bells together).
    for (int product : { 11, 12, 15, 16 })
    {
        const auto descriptor = buildDynamicsDescriptor (product);
        DynamicsEngine engine (product);
        engine.prepare (48000.0, 512);
        Programme random (48000.0, 17);
        std::vector<float> values ((size_t) descriptor.count);
        float peak = 0.0f;
        for (int i = 0; i < 4 * 48000; ++i)
        {
            for (int row = 0; row < descriptor.count; ++row)
                values[(size_t) row] = descriptor.specs[row].minimum + (0.5f + 0.5f * random.noise()) * (descriptor.specs[row].maximum - descriptor.specs[row].minimum);
            float left = random.noise(), right = random.noise();
            engine.process (left, right, values.data());
            peak = std::max ({ peak, std::fabs (left), std::fabs (right) });
        }
        EXPECT_LT (peak, 200.0f) << "product " << product;
    }
}

TEST (StaticEq, AKnobMovedOnEveryFrameEndsOnItsCurrentDesign)
{
    // One row swept frame by frame (as automation moves it), then held: a design that missed a
    // change, or left one lane behind, shows as a wrong response at the final setting.
    struct Case
    {
        int product;
        std::vector<float> values;
        int row;
        float from;
        double probe;
    };
    const Case cases[] = {
        { 11, { 6, 4, 100, 12, 3, 8000, 1, 0 }, 3, 0, 8000 },
        { 12, { 40, 3, 2500, -4, 0.8f, 2, 0, 100 }, 2, 300, 2500 },
        { 13, { 8000, 9, 0.7f, 0, 100 }, 1, -18, 12000 },
        { 14, { 60, 120, 6, 3, -1, 100 }, 3, 0.5f, 64 },
        { 15, { 3, -2, 1, -4, 2, 3, 1.5f, 1.2f }, 6, 0.5f, 2400 },
        { 16, { 2, 3, 1, -1, -2, -15, 1, -3, 2, 1, -1, 3, 0 }, 5, 15, 1000 },
    };
    const double rate = 48000.0;
    const int sweepFrames = 12000;
    for (const auto& c : cases)
    {
        DynamicsEngine engine (c.product);
        engine.prepare (rate, 512);
        auto values = c.values;
        const float to = c.values[(size_t) c.row];
        int frame = 0;
        const auto measured = measureSine ([&] (float x, float& l, float& r) {
            const float progress = std::min (1.0f, static_cast<float> (frame++) / sweepFrames);
            values[(size_t) c.row] = c.from + (to - c.from) * progress;
            l = x, r = 0.5f * x;
            engine.process (l, r, values.data());
        }, c.probe, rate, 0.1f, 0.75);
        const double expectedDb = 20.0 * std::log10 (std::abs (expectedResponse (c.product, c.values, rate, c.probe)));
        EXPECT_NEAR (measured.leftDb(), expectedDb, 0.05) << "product " << c.product;
        EXPECT_NEAR (measured.rightDb() - 20.0 * std::log10 (0.5), expectedDb, 0.05) << "product " << c.product << ", right";
    }
}

TEST (StaticEq, LancetAndMosaicStayWithinFloatRoundingOfTheSectionChain)
{
    // Lancet's and Mosaic's bells pass the signal to one another in double and round it to float
    // once, after the last bell; the chain of cookbook sections as tabled rounds to float after
    // every section. On two seconds of programme at boosted and cut settings the two differ by
    // float rounding only, more than 120 dB below the peak (131 to 135 dB when this was written);
    // a bell missing, doubled or mis-designed differs by far more.
    struct Section
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;

        float filter (float in)
        {
            const double x = in, y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return static_cast<float> (y);
        }
    };
    struct Case
    {
        int product;
        double rate;
        std::vector<float> values;
    };
    const Case cases[] = {
        { 15, 44100, { 6, -6, 3, -3, 9, -12, 1.5f, 2.5f } },
        { 15, 48000, { -18, 18, 0, 6, -6, 12, 0.5f, 0.25f } },
        { 16, 48000, { 15, -6, 0, 3, -15, 0, 9, -9, 0, 12, 0, -3, -2 } },
    };
    const float lancetCentres[6] = { 60, 180, 540, 1600, 4800, 12000 };
    const float mosaicCentres[12] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
    for (const auto& c : cases)
    {
        std::vector<Section> chain;
        auto add = [&] (double centre, double q, double gainDb) {
            const auto d = cookbook::design (cookbook::peak, centre, q, gainDb, c.rate);
            chain.push_back ({ d.b[0] / d.a[0], d.b[1] / d.a[0], d.b[2] / d.a[0], d.a[1] / d.a[0], d.a[2] / d.a[0] });
        };
        float outputGain = 1.0f;
        if (c.product == 15)
            for (int k = 0; k < 6; ++k)
                add (lancetCentres[k] * c.values[6], c.values[7], c.values[(size_t) k]);
        else
        {
            for (int k = 0; k < 12; ++k)
                add (mosaicCentres[k], 1.1f + 0.09f * std::fabs (c.values[(size_t) k]), c.values[(size_t) k]);
            outputGain = std::pow (10.0f, c.values[12] * 0.05f);
        }
        std::vector<Section> leftChain = chain, rightChain = chain;

        DynamicsEngine engine (c.product);
        engine.prepare (c.rate, 512);
        Programme programme (c.rate, 5);
        double peak = 0.0, largestDifference = 0.0;
        for (int i = 0; i < 2 * static_cast<int> (c.rate); ++i)
        {
            const auto frame = programme.next();
            float left = frame.left, right = frame.right;
            engine.process (left, right, c.values.data());
            float modelLeft = frame.left, modelRight = frame.right;
            for (size_t k = 0; k < chain.size(); ++k)
                modelLeft = leftChain[k].filter (modelLeft), modelRight = rightChain[k].filter (modelRight);
            modelLeft *= outputGain, modelRight *= outputGain;
            peak = std::max ({ peak, std::fabs ((double) modelLeft), std::fabs ((double) modelRight) });
            largestDifference = std::max ({ largestDifference, std::fabs ((double) left - modelLeft), std::fabs ((double) right - modelRight) });
        }
        EXPECT_GT (peak, 0.5) << "product " << c.product;
        EXPECT_LT (largestDifference, 1e-6 * peak) << "product " << c.product << ": " << 20.0 * std::log10 (largestDifference / peak) << " dB";
    }
}
