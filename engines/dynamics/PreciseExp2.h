#pragma once

#include "DynamicsMath.h"

#include <cstdint>

// 2^(x octavesPerUnit) in double precision for a float x (a dB value from a parameter row):
// within 2 units in the last place of the exact power, with a shorter chain of dependent
// operations than the C library's exp, no call and no branch. For |x octavesPerUnit| < 1000.
namespace veksuite
{

inline double exp2OfFloat (float x, double octavesPerUnit)
{
    // In 64ths of an octave, y = x (64 octavesPerUnit). The factor is split so that x times its
    // high part (24 significant bits, as x has) is exact; n = round(that product) sits in the low
    // mantissa bits of shifted (1.5 x 2^52 moves them there), so r = y - n, |r| <= 1/2, is exact
    // but for the rounding of the low part's small contribution.
    constexpr double shifter = 6755399441055744.0;
    const double factor = 64.0 * octavesPerUnit;
    const double factorHigh = static_cast<float> (factor), factorLow = factor - factorHigh;
    const double high = static_cast<double> (x) * factorHigh;
    const double shifted = high + shifter;
    const double r = (high - (shifted - shifter)) + static_cast<double> (x) * factorLow;
    const auto n = detail::sameBits<std::uint64_t> (shifted) - detail::sameBits<std::uint64_t> (shifter);

    // 2^(r / 64) - 1 by the Taylor series of e^(r ln 2 / 64) - 1 to r^5 (truncation below 4e-17
    // relative), in Estrin's scheme.
    constexpr double c1 = 0.6931471805599453 / 64, c2 = c1 * c1 / 2, c3 = c2 * c1 / 3, c4 = c3 * c1 / 4, c5 = c4 * c1 / 5;
    const double r2 = r * r;
    const double series = (r * c1 + r2 * (c2 + r * c3)) + (r2 * r2) * (c4 + r * c5);

    // Adding the series' part last keeps the result's rounding to about one step.
    const double scaled = detail::powerOfTwoOfSixtyFourths (n);
    return scaled + scaled * series;
}

} // namespace veksuite
