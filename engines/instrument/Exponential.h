#pragma once

#include <cstdint>
#include <cstring>

// e^x in double precision without a library call and without branches, so that a loop over
// voices computes it in vector lanes: 2^k by building the exponent bits, e^r on the remainder
// (|r| <= ln 2 / 2) by its Taylor series to the 13th power. Arguments are clamped to +-700,
// beyond which the callers' results no longer change.
namespace veksuite
{

inline double exponential (double x)
{
    constexpr double roundingConstant = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to an integer
    constexpr double log2e = 1.4426950408889634074;
    constexpr double ln2High = 0.693147180369123816490; // ln 2 split so that k x ln2High is exact
    constexpr double ln2Low = 1.90821492927058770002e-10;
    x = x < -700.0 ? -700.0 : (x > 700.0 ? 700.0 : x);
    const double shifted = x * log2e + roundingConstant; // k sits in the low bits of the mantissa
    const double k = shifted - roundingConstant;
    const double r = (x - k * ln2High) - k * ln2Low;
    // Estrin's scheme: the terms in pairs, the pairs by r^2, r^4 and r^8, a chain of five steps
    // where one by one (Horner) would take twenty-six.
    const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const double a1 = 1.0 / 2.0 + r * (1.0 / 6.0), a2 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double a3 = 1.0 / 720.0 + r * (1.0 / 5040.0), a4 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double a5 = 1.0 / 3628800.0 + r * (1.0 / 39916800.0), a6 = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
    const double taylor = 1.0 + (r + ((r2 * a1 + r4 * (a2 + r2 * a3)) + r8 * (a4 + r2 * a5 + r4 * a6)));
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    bits = (bits + 1023u) << 52; // the biased exponent of 2^k
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return taylor * scale;
}

} // namespace veksuite
