#include "support/TimeRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

// The echo, modulation, stereo and shifting products under abuse: full-scale noise laced with
// NaN, infinity and subnormals, every parameter at its extremes and swept on every frame, a block
// of +-FLT_MAX. The output stays finite and bounded, silence ends in exact zeros, and the product
// then behaves as a fresh instance.
namespace
{
constexpr double rate = 48000.0;
constexpr float fltMax = std::numeric_limits<float>::max();

class Noise
{
public:
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    std::uint32_t state = 12345u;
};

// Full-scale noise; every 97th frame NaN, infinity or a subnormal on one side.
std::array<float, 2> abusiveFrame (Noise& noise, int n)
{
    std::array<float, 2> frame { noise.next(), noise.next() };
    if (n % 97 == 0)
    {
        const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e-40f, 1e-39f };
        frame[(std::size_t) (n / 97 % 2)] = specials[n / 194 % 4];
    }
    return frame;
}

bool subnormal (float x)
{
    return std::fpclassify (x) == FP_SUBNORMAL;
}

// Row extremes: every row at its minimum (but Mix at 1, so that the wet path is heard) or every row
// at its maximum, then the named overrides.
struct ExtremeCase
{
    int product;
    bool maximum;
    std::vector<std::pair<const char*, float>> overrides;
    int silentAfter; // frames of silence after which the output must be exactly 0; 0: not checked
};

std::ostream& operator<< (std::ostream& out, const ExtremeCase& c)
{
    return out << "product " << c.product << (c.maximum ? " max" : " min") << " with " << c.overrides.size() << " overrides";
}

TimeSettings extremes (const ExtremeCase& c)
{
    TimeSettings s (c.product);
    for (int row = 0; row < s.descriptor.count; ++row)
        s.values[(std::size_t) row] = c.maximum ? s.descriptor.specs[row].maximum : s.descriptor.specs[row].minimum;
    s.set ("mix", 1.0f);
    for (const auto& [id, value] : c.overrides)
        s.set (id, value);
    return s;
}

class TimeProductExtremes : public ::testing::TestWithParam<ExtremeCase>
{
};
} // namespace

TEST_P (TimeProductExtremes, FiniteBoundedAndSilentAfterAbuse)
{
    const auto c = GetParam();
    const auto settings = extremes (c);
    veksuite::TimeEngine engine (c.product);
    engine.prepare (rate, 512);

    Noise noise;
    // 2.5 s: longer than the longest echo.
    const auto loud = render (engine, settings, 120000, [&] (int n) { return abusiveFrame (noise, n); });
    float peak = 0.0f;
    for (std::size_t n = 0; n < loud.left.size(); ++n)
    {
        ASSERT_TRUE (std::isfinite (loud.left[n]) && std::isfinite (loud.right[n])) << n;
        peak = std::max ({ peak, std::abs (loud.left[n]), std::abs (loud.right[n]) });
    }
    EXPECT_LT (peak, 64.0f);
    RecordProperty ("peak", std::to_string (peak));

    if (c.silentAfter == 0)
        return;
    const auto quiet = render (engine, settings, c.silentAfter + 4800, [] (int) { return std::array<float, 2> { 0.0f, 0.0f }; });
    for (std::size_t n = 0; n < quiet.left.size(); ++n)
    {
        ASSERT_FALSE (subnormal (quiet.left[n]) || subnormal (quiet.right[n])) << n;
        if (n >= (std::size_t) c.silentAfter)
            ASSERT_TRUE (quiet.left[n] == 0.0f && quiet.right[n] == 0.0f) << n;
    }
}

// The longest feedback loops (echoes at 0.95 over seconds) are checked for boundedness only:
// they fall 60 dB in about 2 minutes and reach exact zero much later. Relay at its maximum clock
// noise hisses by design, so its silence is checked with the noise off. Times are set short
// where the silence is checked.
const ExtremeCase extremeCases[] = {
    { 36, false, {}, 4800 },
    { 36, true, {}, 0 },
    { 36, true, { { "time", 10.0f } }, 48000 * 12 }, // 0.95 per 10 ms: about 1100 repeats to 1e-25
    { 37, false, {}, 4800 },
    { 37, true, {}, 0 },
    { 37, true, { { "time", 10.0f }, { "noise", 0.0f } }, 48000 * 12 },
    { 38, false, {}, 4800 },
    { 38, true, {}, 0 },
    { 38, true, { { "timeL", 1.0f }, { "timeR", 1.0f } }, 48000 * 2 },
    { 39, false, {}, 4800 },
    { 39, true, {}, 0 },
    { 39, true, { { "time1", 1.0f }, { "time2", 1.0f }, { "time3", 1.0f }, { "time4", 1.0f } }, 48000 },
    { 41, false, {}, 4800 },
    { 41, true, {}, 4800 },
    { 42, false, {}, 48000 * 12 }, // feedback -0.9 over an 18 ms loop
    { 42, true, {}, 48000 * 12 }, // feedback 0.9 over a 12 to 22 ms loop
    { 43, false, {}, 48000 * 2 },
    { 43, true, {}, 48000 },
    { 44, false, {}, 4800 },
    { 44, true, {}, 4800 },
    { 45, false, {}, 1 },
    { 45, true, {}, 1 },
    { 46, false, {}, 4800 },
    { 46, true, {}, 4800 },
    { 47, false, {}, 9600 },
    { 47, true, {}, 9600 },
    { 48, false, {}, 200 },
    { 48, true, {}, 200 },
};
INSTANTIATE_TEST_SUITE_P (EchoModulationStereoShift, TimeProductExtremes, ::testing::ValuesIn (extremeCases));

class TimeProductAbuse : public ::testing::TestWithParam<int>
{
};

// Every row swept between (and past) its limits on every frame, sometimes NaN, over loud noise.
TEST_P (TimeProductAbuse, EveryParameterSweptPerFrameStaysFinite)
{
    const int product = GetParam();
    TimeSettings settings (product);
    veksuite::TimeEngine engine (product);
    engine.prepare (rate, 512);
    Noise noise;
    float peak = 0.0f;
    for (int n = 0; n < 96000; ++n)
    {
        for (int row = 0; row < settings.descriptor.count; ++row)
        {
            const auto& rowSpec = settings.descriptor.specs[row];
            const double swing = std::sin (2.0 * 3.14159265358979 * (0.7 + 0.31 * row) * n / rate + row);
            settings.values[(std::size_t) row] = static_cast<float> (rowSpec.minimum + (rowSpec.maximum - rowSpec.minimum) * (0.5 + 0.6 * swing));
        }
        if (n % 1009 == 0)
            settings.values[(std::size_t) (n % settings.descriptor.count)] = std::numeric_limits<float>::quiet_NaN();
        auto [left, right] = abusiveFrame (noise, n);
        engine.process (left, right, settings.data());
        ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << n;
        peak = std::max ({ peak, std::abs (left), std::abs (right) });
    }
    EXPECT_LT (peak, 64.0f);
    RecordProperty ("peak", std::to_string (peak));
}

// A block of +-FLT_MAX, then 3 s of silence, all of it finite: with the feedback rows at 0 every line has been
// rewritten by then, and the product answers a programme exactly as an instance that heard only
// silence (same phases, same noise sequence) does. A state left infinite or NaN would differ.
TEST_P (TimeProductAbuse, AfterABlockOfFltMaxItBehavesAsAFreshInstance)
{
    const int product = GetParam();
    TimeSettings settings (product);
    for (int row = 0; row < settings.descriptor.count; ++row)
        if (std::string (settings.descriptor.specs[row].id) == "feedback")
            settings.values[(std::size_t) row] = 0.0f;

    veksuite::TimeEngine abused (product), fresh (product);
    abused.prepare (rate, 512);
    fresh.prepare (rate, 512);
    const int blast = 512, silence = 3 * 48000;
    const auto abusedOut = render (abused, settings, blast + silence + 48000, [&] (int n) {
        if (n < blast)
            return std::array<float, 2> { n % 2 ? fltMax : -fltMax, n % 3 ? -fltMax : fltMax };
        if (n < blast + silence)
            return std::array<float, 2> { 0.0f, 0.0f };
        return sine (440.0, rate) (n);
    });
    const auto freshOut = render (fresh, settings, blast + silence + 48000, [&] (int n) {
        return n < blast + silence ? std::array<float, 2> { 0.0f, 0.0f } : sine (440.0, rate) (n);
    });
    for (std::size_t n = (std::size_t) blast; n < (std::size_t) (blast + silence); ++n)
        ASSERT_TRUE (std::isfinite (abusedOut.left[n]) && std::isfinite (abusedOut.right[n])) << n;
    for (std::size_t n = (std::size_t) (blast + silence); n < abusedOut.left.size(); ++n)
    {
        ASSERT_EQ (abusedOut.left[n], freshOut.left[n]) << n;
        ASSERT_EQ (abusedOut.right[n], freshOut.right[n]) << n;
    }
}

INSTANTIATE_TEST_SUITE_P (EchoModulationStereoShift, TimeProductAbuse, ::testing::Values (36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48));
