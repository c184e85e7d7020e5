#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// tanh in single precision without a library call and without branches, so that a loop over
// voices computes it in vector lanes (sixteen floats to a 512-bit register): tanh |x| = m / (m + 2)
// with m = e^(2|x|) - 1, which keeps its precision near 0. e^t - 1 = (2^k - 1) + 2^k (e^r - 1)
// for t = k ln 2 + r, |r| <= ln 2 / 2, with e^r - 1 by its Taylor series to the 7th power.
// Beyond |x| = 9 tanh rounds to 1 in single precision, so larger arguments are clamped there.
namespace veksuite
{

inline float tanhSingle (float x)
{
    constexpr float roundingConstant = 12582912.0f; // 1.5 x 2^23: adding it rounds to an integer
    constexpr float log2e = 1.44269504f;
    constexpr float ln2High = 0.693145752f; // ln 2 split so that k x ln2High is exact
    constexpr float ln2Low = 1.42860677e-6f;
    const float a = std::abs (x);
    const float t = 2.0f * (a < 9.0f ? a : 9.0f);
    const float shifted = t * log2e + roundingConstant; // k sits in the low bits of the mantissa
    const float k = shifted - roundingConstant;
    const float r = (t - k * ln2High) - k * ln2Low;
    const float r2 = r * r, r4 = r2 * r2;
    const float expm1r = r + r2 * ((0.5f + r * (1.0f / 6.0f)) + r2 * (1.0f / 24.0f + r * (1.0f / 120.0f)) + r4 * (1.0f / 720.0f + r * (1.0f / 5040.0f)));
    std::uint32_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    bits = (bits + 127u) << 23; // the biased exponent of 2^k
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    const float m = (scale - 1.0f) + scale * expm1r;
    return std::copysign (m / (m + 2.0f), x);
}

} // namespace veksuite
