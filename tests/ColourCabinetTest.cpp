/*
 * Checks the cabinet convolver and its dot-product kernels, then runs Boxwood, Lumen and Grit Mill
 * through a prepared ColourEngine and compares each output with a double-precision reference
 * computed inside the test. The helpers make seeded noise, give the complex response of a one-pole
 * low-pass, and wrap an engine together with its product's settings. They also measure a sine's
 * peak after the filters have settled. Each test builds its own engine, so no state carries from
 * one test to the next.
 */
#include "engines/colour/ColourEngine.h"
#include "support/ColourSettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <random>

// Boxwood, Lumen and Grit Mill, measured against values derived from their formulas.
namespace
{
constexpr double pi = 3.14159265358979323846;

// A fixed seed gives the same values, uniform in [-1, 1), on every run, so any failure reproduces.
std::vector<float> randomSignal (std::size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (n);
    for (auto& value : values)
        value = uniform (generator);
    return values;
}

// Steady-state gain of a one-pole low-pass y += (1 - a)(x - y) at frequency f.
std::complex<double> onePoleResponse (double cutoff, double f, double rate)
{
    // The model clamps the cutoff to [5 Hz, 0.45 rate] before it takes the pole; for example 3500
    // Hz at 48 kHz gives a = exp(-0.458), about 0.632.
    const double a = std::exp (-2.0 * pi * std::min (0.45 * rate, std::max (5.0, cutoff)) / rate);
    // z is e^(-jω), so the return value is H = (1 - a) / (1 - a z^-1) on the unit circle, which is
    // exactly 1 at f = 0.
    const auto z = std::polar (1.0, -2.0 * pi * f / rate);
    return (1.0 - a) / (1.0 - a * z);
}

// The engine of a product, prepared.
struct Product
{
    veksuite::ColourEngine engine;
    ColourSettings settings;
    // prepare runs in the constructor with 512-frame blocks, so every Product is ready before its
    // first frame. Settings built from the same id start at that product's defaults.
    Product (veksuite::ProductId id, double rate = 48000.0) : engine (id), settings (id) { engine.prepare (rate, 512); }
    void operator() (float& left, float& right) { engine.process (left, right, settings.values); }
};

// Peak of the output over the last `measure` frames of a sine run through process.
template <typename Process>
double sinePeak (Process&& process, double frequency, float amplitude, int frames, int measure, double rate = 48000.0)
{
    double peak = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        float left = amplitude * (float) std::sin (2.0 * pi * frequency * i / rate), right = left;
        process (left, right);
        // Only the tail is measured, so the filters' settling transient stays out of the peak.
        if (i >= frames - measure)
            peak = std::max (peak, (double) std::abs (left));
    }
    return peak;
}
} // namespace

TEST (CabinetConvolution, EveryKernelMatchesADirectDoubleSum)
{
    const auto a = randomSignal (2048, 1), b = randomSignal (2048, 2), t = randomSignal (2048, 3);
    std::vector<double> taps (t.begin(), t.end());
    for (auto kernel : veksuite::dotProductPairKernels())
        for (int n : { 8, 16, 24, 256, 1000, 2048 })
        {
            // This rounds up to a multiple of 8 (13 would become 16); every n listed is already a
            // multiple, so padded equals n.
            const int padded = (n + 7) / 8 * 8;
            double expectedA = 0.0, expectedB = 0.0;
            for (int m = 0; m < padded; ++m)
            {
                expectedA += taps[(std::size_t) m] * a[(std::size_t) m];
                expectedB += taps[(std::size_t) m] * b[(std::size_t) m];
            }
            double sumA = 0.0, sumB = 0.0;
            kernel (taps.data(), a.data(), b.data(), padded, sumA, sumB);
            // The tolerance grows by 1e-12 per term, because rounding in an accumulated sum grows
            // with its length.
            EXPECT_NEAR (sumA, expectedA, 1e-12 * padded) << n;
            EXPECT_NEAR (sumB, expectedB, 1e-12 * padded) << n;
        }
    // At least one kernel must exist, or the loop above would check nothing.
    EXPECT_GE (veksuite::dotProductPairKernels().size(), 1u);
}

TEST (CabinetConvolution, ImpulseReproducesTheTapsAndLongResponsesKeepTheirFirst2048)
{
    auto taps = randomSignal (5000, 4);
    veksuite::CabinetConvolver convolver;
    convolver.setTaps (taps);
    // A 5000-tap response is cut to its first 2048 taps.
    ASSERT_EQ (convolver.taps().size(), 2048u);

    // Left gets the impulse now, right one frame later; after 2048 frames nothing remains.
    for (int i = 0; i < 2100; ++i)
    {
        float left = 0.0f, right = 0.0f;
        convolver.process (i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, left, right);
        // Exact equality holds because an impulse multiplies each tap by 1 and adds only zeros.
        EXPECT_EQ (left, i < 2048 ? taps[(std::size_t) i] : 0.0f) << i;
        EXPECT_EQ (right, i >= 1 && i < 2049 ? taps[(std::size_t) i - 1] : 0.0f) << i;
    }

    // A convolution of random signals against a direct sum of the same products, and the unit tap.
    const auto h = randomSignal (333, 5), x = randomSignal (3000, 6);
    // The 2100 frames above have flushed the delay line to zeros, so the earlier impulses cannot
    // leak into this run.
    convolver.setTaps (h);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        float left = 0.0f, right = 0.0f;
        convolver.process (x[i], -x[i], left, right);
        double expected = 0.0;
        // j stops at i because the input is silent before frame 0.
        for (std::size_t j = 0; j < h.size() && j <= i; ++j)
            expected += (double) x[i - j] * h[j];
        // Exact equality needs the convolver's float output to match this double sum rounded once.
        ASSERT_EQ (left, (float) expected) << i;
        // Right is fed -x, and negation is exact in floating point, so the output must be -left
        // bit for bit.
        ASSERT_EQ (right, -left) << i;
    }
    // Empty taps fall back to a single unit tap, which passes the input through unchanged.
    convolver.setTaps ({});
    EXPECT_EQ (convolver.taps(), std::vector<float> { 1.0f });
}

TEST (Boxwood, DefaultResponseFromTheFormula)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto h = veksuite::defaultCabinetResponse (rate);
        // There are always 256 taps, so the response lasts about 5.3 ms at 48 kHz but about 2.7 ms
        // at 96 kHz.
        ASSERT_EQ (h.size(), 256u);
        double raw[256], sum = 0.0;
        for (int i = 0; i < 256; ++i)
        {
            const double t = i / rate;
            // The decay e^(-1800 t) leaves e^(-9.6), about 7e-5, at the last tap at 48 kHz.
            raw[i] = (std::sin (2.0 * pi * 2400.0 * t) + 0.35 * std::sin (2.0 * pi * 420.0 * t)) * std::exp (-1800.0 * t);
            sum += std::abs (raw[i]);
        }
        double absoluteSum = 0.0;
        for (int i = 0; i < 256; ++i)
        {
            // Dividing by 0.45 times the absolute sum makes the taps' absolute sum 1/0.45, about
            // 2.22.
            EXPECT_NEAR (h[(std::size_t) i], raw[i] / (0.45 * sum), 2e-6) << rate << " tap " << i;
            absoluteSum += std::abs (h[(std::size_t) i]);
        }
        EXPECT_NEAR (absoluteSum, 1.0 / 0.45, 1e-5);
        // Both sines are zero at t = 0, so the first tap is exactly zero.
        EXPECT_EQ (h[0], 0.0f);

        // A unit impulse through the convolution gives the taps back.
        veksuite::CabinetConvolver convolver;
        convolver.setTaps (h);
        for (std::size_t i = 0; i < 300; ++i)
        {
            float left = 0.0f, right = 0.0f;
            convolver.process (i == 0 ? 1.0f : 0.0f, 0.0f, left, right);
            ASSERT_EQ (left, i < 256 ? h[i] : 0.0f) << i;
        }
    }
}

// The unit response leaves only the cut filters, so the reflections can be read against the
// direct (Room 0) output: a copy at 23 ms (left) or 31 ms (right) at 0.4 and one at 47 ms at 0.2.
TEST (Boxwood, ReflectionTimesAndGains)
{
    const double rate = 48000.0;
    const int frames = 4000;
    std::vector<float> direct[2], roomy[2];
    for (float room : { 0.0f, 1.0f })
    {
        Product boxwood (53, rate);
        // An empty response installs the unit tap, so only rows 0 to 2 shape the output.
        boxwood.engine.setImpulseResponse ({});
        boxwood.settings.set (0, 70.0f).set (1, 8000.0f).set (2, room);
        auto& out = room == 0.0f ? direct : roomy;
        for (int i = 0; i < frames; ++i)
        {
            float left = i == 0 ? 1.0f : 0.0f, right = left;
            boxwood (left, right);
            out[0].push_back (left);
            out[1].push_back (right);
        }
    }

    // The direct path against a model of the two one-poles: k = LP8000(x - LP70(x)).
    const double aLow = std::exp (-2.0 * pi * 70.0 / rate), aHigh = std::exp (-2.0 * pi * 8000.0 / rate);
    double low = 0.0, high = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double x = i == 0 ? 1.0 : 0.0;
        // The low cut is x - LP70(x); the 8000 Hz low-pass then filters that difference.
        low += (1.0 - aLow) * (x - low);
        high += (1.0 - aHigh) * ((x - low) - high);
        ASSERT_NEAR (direct[0][(std::size_t) i], high, 1e-6) << i;
    }

    // Each count is milliseconds times 48, for example 23 x 48 = 1104.
    const int first[2] = { 1104, 1488 }, second = 2256; // 23, 31 and 47 ms at 48 kHz
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            // k returns zero before frame 0, so the delayed copies start silent.
            const auto k = [&] (int at) { return at >= 0 ? (double) direct[c][(std::size_t) at] : 0.0; };
            const double expected = k (i) + 0.4 * k (i - first[c]) + 0.2 * k (i - second);
            ASSERT_NEAR (roomy[c][(std::size_t) i], expected, 1e-6) << "channel " << c << " frame " << i;
        }
}

TEST (Boxwood, EngineKeepsItsResponseAcrossRatesAndRecoversFromExtremes)
{
    veksuite::ColourEngine engine (53);
    // The response stays empty until prepare builds the default at the prepared rate.
    EXPECT_TRUE (engine.impulseResponse().empty());
    engine.prepare (48000.0, 512);
    EXPECT_EQ (engine.impulseResponse(), veksuite::defaultCabinetResponse (48000.0));
    engine.prepare (96000.0, 512); // not rebuilt for the new rate
    EXPECT_EQ (engine.impulseResponse(), veksuite::defaultCabinetResponse (48000.0));

    // A block at the float limit (whose gained output may overflow; the Processor's output guard
    // takes that), then silence.
    ColourSettings settings (53);
    settings.extreme (true);
    for (int i = 0; i < 512; ++i)
    {
        // Alternating ±FLT_MAX, with right the opposite of left, gives the largest possible swing.
        float left = (i % 2 ? 1.0f : -1.0f) * FLT_MAX, right = -left;
        engine.process (left, right, settings.values);
    }
    float left = 1.0f, right = 1.0f;
    for (int i = 0; i < 96000; ++i)
    {
        left = right = 0.0f;
        engine.process (left, right, settings.values);
        // The engine is now at 96 kHz, so this is one second of silence; the filter states must
        // never decay into subnormals.
        ASSERT_TRUE (std::fpclassify (left) != FP_SUBNORMAL && std::fpclassify (right) != FP_SUBNORMAL) << i;
    }
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);

    // ... and then behaves as a fresh instance.
    veksuite::ColourEngine fresh (53);
    // The response is set before prepare, so fresh holds the 48 kHz taps at 96 kHz, the same as
    // engine.
    fresh.setImpulseResponse (veksuite::defaultCabinetResponse (48000.0));
    fresh.prepare (96000.0, 512);
    const auto run = [&] (veksuite::ColourEngine& e) {
        return sinePeak ([&] (float& l, float& r) { e.process (l, r, settings.values); }, 2000.0, 0.5f, 9600, 4800, 96000.0);
    };
    // Exact equality fails if anything from the extreme block is left in engine's state.
    EXPECT_EQ (run (engine), run (fresh));
}

TEST (Lumen, GainFollowsFrontAndLevel)
{
    struct Case
    {
        float front, level;
        double expectedDb;
    };
    // Constant input: the envelope settles on the level; L = 20 log10(level) + 24 Front and the gain
    // is Front (3 - 0.6 max(0, L)) dB.
    const Case cases[] = {
        { 0.0f, 0.5f, 0.0 },
        { 1.0f, 0.001f, 3.0 },                                         // quiet: +3 dB
        { 1.0f, 0.5f, 1.0 * (3.0 - 0.6 * (20.0 * std::log10 (0.5) + 24.0)) },
        { 0.5f, 0.25f, 0.5 * (3.0 - 0.6 * std::max (0.0, 20.0 * std::log10 (0.25) + 12.0)) },
        { 0.5f, 0.02f, 1.5 },
    };
    for (const auto& c : cases)
    {
        Product lumen (49);
        // Rows 1 and 2 are clarity and weight in the next test; zeroing them isolates the Front
        // gain.
        lumen.settings.set (0, c.front).set (1, 0.0f).set (2, 0.0f);
        float left = 0.0f;
        for (int i = 0; i < 96000; ++i)
        {
            left = c.level;
            float right = -c.level;
            lumen (left, right);
            // Right gets the negated input, so a shared gain must give exactly -left.
            ASSERT_EQ (right, -left);
        }
        // For example, front 1 and level 0.5 give L = -6.02 + 24 = 17.98 and a gain of 3 - 10.79 =
        // -7.79 dB. Front 0.5 and level 0.02 give L = -21.98, which the max turns into 0, so the
        // gain is 1.5 dB.
        EXPECT_NEAR (20.0 * std::log10 (left / c.level), c.expectedDb, 0.01) << c.front << " " << c.level;
    }
}

TEST (Lumen, ClarityAndWeightBoostsMatchTheOnePoleResponses)
{
    struct Case
    {
        float clarity, weight, body;
        double frequency;
    };
    const Case cases[] = { { 12.0f, 0.0f, 180.0f, 10000.0 }, { 0.0f, 9.0f, 180.0f, 60.0 }, { 6.0f, 4.0f, 400.0f, 1000.0 } };
    for (const auto& c : cases)
    {
        Product lumen (49);
        lumen.settings.set (0, 0.0f).set (1, c.clarity).set (2, c.weight).set (3, c.body);
        const double measured = sinePeak (lumen, c.frequency, 0.1f, 48000, 4800);
        // The weight gain scales the low-pass at body, and the clarity gain scales the complement
        // of a 3500 Hz low-pass; for example, 12 dB of clarity is a factor of 3.98.
        const auto h = 1.0 + (std::pow (10.0, c.weight / 20.0) - 1.0) * onePoleResponse (c.body, c.frequency, 48000.0)
                       + (std::pow (10.0, c.clarity / 20.0) - 1.0) * (1.0 - onePoleResponse (3500.0, c.frequency, 48000.0));
        EXPECT_NEAR (measured / 0.1, std::abs (h), 0.003 * std::abs (h)) << c.frequency;
    }
}

// Held values against a direct model: the phase, the xorshift jitter and the rounding to
// 2^(Bits - 1) steps, then the one-pole.
TEST (GritMill, HoldsAndRoundsAsModelled)
{
    struct Case
    {
        float bits, rate, jitter;
    };
    const Case cases[] = { { 3.0f, 48000.0f, 0.0f }, { 3.0f, 12000.0f, 0.0f }, { 8.0f, 7000.0f, 0.8f }, { 16.0f, 96000.0f, 0.3f }, { 3.4f, 1000.0f, 0.1f } };
    const auto input = randomSignal (20000, 7);
    for (const auto& c : cases)
    {
        Product grit (30);
        grit.settings.set (0, c.bits).set (1, c.rate).set (2, c.jitter).set (3, 18000.0f);

        // This seed and the shifts below must match the engine's generator, or the jittered hold
        // times drift apart.
        std::uint32_t state = 73919;
        double phase = 0.0;
        float held = 0.0f, y = 0.0f;
        // 2π·18000/48000 = 2.356, so step = 1 - e^(-2.356), about 0.905.
        const double step = 1.0 - std::exp (-2.0 * pi * 18000.0 / 48000.0);
        // 3.4 bits rounds to 3, giving a scale of 4, so held values are multiples of 1/4; 16 bits
        // gives 32768.
        const float scale = (float) std::pow (2.0, std::round (c.bits) - 1.0);
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            float left = input[i], right = 0.5f * input[i];
            grit (left, right);

            // The rate is capped at 48000, so the phase gains at most 1 per frame; 12000 Hz gives
            // 0.25, a new hold every fourth frame.
            phase += std::min (48000.0, (double) std::min (c.rate, 48000.0f)) / 48000.0;
            if (phase >= 1.0)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                // state / 2^31 - 1 lies in [-1, 1), so at full jitter the next hold point moves by
                // up to 5% of a period.
                phase = (phase - 1.0) + (float) (state / 2147483648.0 - 1.0) * c.jitter * 0.05;
                // Only a phase wrap takes a new sample; between wraps the held value repeats.
                held = std::round (input[i] * scale) / scale;
                if (c.bits < 4.0f)
                    ASSERT_EQ (held * 4.0f, std::round (held * 4.0f)); // multiples of 1/4
            }
            y = (float) (y + step * (held - y));
            // Only left is checked; right is fed half the input.
            ASSERT_NEAR (left, y, 1e-6) << c.rate << " frame " << i;
        }
    }
}
