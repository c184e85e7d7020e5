#pragma once

#include "catalogue/ProductDescriptor.h"
#include "engines/time/TimeEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

// Drives a Time product frame by frame and measures what comes out: settings by row id, rendered
// stereo output, the amplitude of a sine component and the instantaneous frequency of a tone.

// A product's parameter values, starting from its row defaults and set by row id.
struct TimeSettings
{
    explicit TimeSettings (veksuite::ProductId id) : descriptor (veksuite::buildTimeDescriptor (id))
    {
        for (int row = 0; row < descriptor.count; ++row)
            values[(std::size_t) row] = descriptor.specs[row].defaultValue;
    }

    TimeSettings& set (const char* id, float value)
    {
        values[(std::size_t) row (id)] = value;
        return *this;
    }

    int row (const char* id) const
    {
        for (int r = 0; r < descriptor.count; ++r)
            if (std::strcmp (descriptor.specs[r].id, id) == 0)
                return r;
        ADD_FAILURE() << "no row " << id;
        return 0;
    }

    const float* data() const { return values.data(); }

    veksuite::ProductDescriptor descriptor;
    std::array<float, veksuite::maxParameters> values {};
};

struct Rendered
{
    std::vector<float> left, right;
};

// Frame n of the input is source (n); the output of every frame is kept.
inline Rendered render (veksuite::TimeEngine& engine, const TimeSettings& settings, int frames,
                        const std::function<std::array<float, 2> (int)>& source)
{
    Rendered out;
    out.left.reserve ((std::size_t) frames);
    out.right.reserve ((std::size_t) frames);
    for (int n = 0; n < frames; ++n)
    {
        auto [left, right] = source (n);
        engine.process (left, right, settings.data());
        out.left.push_back (left);
        out.right.push_back (right);
    }
    return out;
}

inline std::function<std::array<float, 2> (int)> impulse (float left, float right)
{
    return [=] (int n) { return n == 0 ? std::array<float, 2> { left, right } : std::array<float, 2> { 0.0f, 0.0f }; };
}

inline std::function<std::array<float, 2> (int)> sine (double frequency, double rate, float amplitude = 0.5f)
{
    return [=] (int n) {
        const auto x = amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * frequency * n / rate));
        return std::array<float, 2> { x, x };
    };
}

// Amplitude of the component at `frequency` in x[start .. start + count), by a single-bin DFT;
// exact for components that complete whole cycles in the window.
inline double amplitudeAt (const std::vector<float>& x, int start, int count, double frequency, double rate)
{
    std::complex<double> sum = 0.0;
    for (int n = 0; n < count; ++n)
        sum += static_cast<double> (x[(std::size_t) (start + n)]) * std::polar (1.0, -2.0 * 3.14159265358979323846 * frequency * n / rate);
    return 2.0 * std::abs (sum) / count;
}

// The frequency of a tone between successive upward zero crossings (times found by linear
// interpolation), as (time of the period's middle in seconds, frequency in Hz).
inline std::vector<std::array<double, 2>> instantaneousFrequency (const std::vector<float>& x, int start, double rate)
{
    std::vector<std::array<double, 2>> result;
    double previous = -1.0;
    for (std::size_t n = (std::size_t) start + 1; n < x.size(); ++n)
    {
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
        {
            const double crossing = (static_cast<double> (n) - 1.0 + x[n - 1] / (x[n - 1] - x[n])) / rate;
            if (previous >= 0.0)
                result.push_back ({ 0.5 * (previous + crossing), 1.0 / (crossing - previous) });
            previous = crossing;
        }
    }
    return result;
}

// Index of the first sample whose magnitude exceeds `floor`, or -1.
inline int firstAbove (const std::vector<float>& x, float floor, int from = 0)
{
    for (std::size_t n = (std::size_t) from; n < x.size(); ++n)
        if (std::abs (x[n]) > floor)
            return static_cast<int> (n);
    return -1;
}
