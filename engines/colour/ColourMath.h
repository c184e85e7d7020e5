#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision elementary functions for the drive curves. They are branch-free, so the
// compiler can evaluate the four oversampled points of both channels together, and accurate to a
// few units in the last place over the whole float range. Non-finite arguments give finite
// results; the engine's state guard deals with non-finite states.
namespace veksuite::colour
{

constexpr float halfPi = 1.57079632679489662f;

// e^x - 1, accurate near 0 as well. The argument is limited to +-80 (NaN counts as 80).
inline float expMinusOne (float x)
{
    constexpr float log2e = 1.44269504088896341f;
    constexpr float ln2High = 0.693145751953125f; // ln 2 split so that k * ln2High is exact
    constexpr float ln2Low = 1.42860682030941723e-6f;

    x = x < 80.0f ? x : 80.0f;
    x = x > -80.0f ? x : -80.0f;

    // x = k ln 2 + r with |r| <= ln 2 / 2, k the nearest integer.
    const float scaled = x * log2e;
    const auto k = static_cast<std::int32_t> (scaled + (scaled < 0.0f ? -0.5f : 0.5f));
    const float kf = static_cast<float> (k);
    const float r = (x - kf * ln2High) - kf * ln2Low;

    // e^r - 1 by its Taylor series to r^7 (truncation below 6e-9 for |r| <= 0.347).
    const float p = r * (1.0f + r * (1.0f / 2 + r * (1.0f / 6 + r * (1.0f / 24 + r * (1.0f / 120 + r * (1.0f / 720 + r * (1.0f / 5040)))))));

    // e^x - 1 = 2^k (p + 1) - 1 = 2^k p + (2^k - 1); both terms are exact scalings for k = 0.
    const std::int32_t bits = (k + 127) << 23;
    float twoToK;
    std::memcpy (&twoToK, &bits, sizeof (twoToK));
    return twoToK * p + (twoToK - 1.0f);
}

inline float tanhOf (float x)
{
    const float magnitude = x < 0.0f ? -x : x;
    const float e = expMinusOne (2.0f * magnitude);
    const float t = e / (e + 2.0f);
    return x < 0.0f ? -t : t;
}

inline float atanOf (float x)
{
    const float magnitude = x < 0.0f ? -x : x;
    const bool inverted = magnitude > 1.0f;
    const float t = inverted ? 1.0f / (magnitude > 1.0f ? magnitude : 1.0f) : magnitude;

    // atan t = 2 atan(h) with h = t / (1 + sqrt(1 + t^2)) <= tan(pi / 8); then the odd series
    // to h^17 (truncation below 3e-9).
    const float h = t / (1.0f + std::sqrt (1.0f + t * t));
    const float h2 = h * h;
    const float series = h * (1.0f + h2 * (-1.0f / 3 + h2 * (1.0f / 5 + h2 * (-1.0f / 7 + h2 * (1.0f / 9 + h2 * (-1.0f / 11 + h2 * (1.0f / 13 + h2 * (-1.0f / 15 + h2 * (1.0f / 17)))))))));
    const float angle = 2.0f * series;
    const float folded = inverted ? halfPi - angle : angle;
    return x < 0.0f ? -folded : folded;
}

// (2 / pi) asin(sin(pi / 2 c)): the triangle of period 4 through (0, 0) and (1, 1), computed
// exactly instead of through the ill-conditioned asin near its peaks. |c| is limited to 2^22,
// where floats are still spaced finer than the period.
inline float triangleFold (float c)
{
    constexpr float limit = 4194304.0f;
    c = c < limit ? c : limit;
    c = c > -limit ? c : -limit;

    // r = c - 4 floor((c + 1) / 4) lies in [-1, 3).
    const float q = (c + 1.0f) * 0.25f;
    float whole = static_cast<float> (static_cast<std::int32_t> (q));
    whole = whole > q ? whole - 1.0f : whole;
    const float r = c - 4.0f * whole;
    return r <= 1.0f ? r : 2.0f - r;
}

} // namespace veksuite::colour
