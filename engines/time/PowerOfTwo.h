#pragma once

#include "Polynomial.h"

#include <array>
#include <cstdint>
#include <cstring>

// 2^y in double precision without a library call, branch-free, so that two channels' exponents
// run side by side in vector lanes.
namespace veksuite
{

// 2^n for a whole number n (|n| < 1023) held in the low mantissa bits of n + 1.5 x 2^52 (two's
// complement): (bits + 1023) << 52 is 2^n. A pair of lanes has its own overload.
inline double powerOfTwoFromRounded (double rounded)
{
    std::uint64_t bits;
    std::memcpy (&bits, &rounded, sizeof bits);
    bits = (bits + 1023u) << 52;
    double power;
    std::memcpy (&power, &bits, sizeof power);
    return power;
}

// For |y| <= 1000, for a double or a pair of lanes: y splits into the nearest integer n and
// r = y - n in [-0.5, 0.5]; 2^r is the Taylor polynomial of exp (r ln 2) to the 13th power (its
// remainder is below 0.05 units in the last place), evaluated in Estrin's scheme to keep the
// dependent chain short, and 2^n is put straight into the exponent bits. Within 2 units in the
// last place of the library function.
template <typename T>
inline T exp2Small (T y)
{
    // Adding 1.5 x 2^52 rounds y to an integer held in the low bits of the sum's mantissa.
    constexpr double roundingShift = 6755399441055744.0;
    const T shifted = y + T (roundingShift);
    const T r = y - (shifted - T (roundingShift));

    // (ln 2)^k / k!, k = 13 down to 0.
    constexpr std::array<double, 14> coefficients { 1.3691488853904128e-12, 2.5678435993488206e-11, 4.4455382718708116e-10,
                                                    7.054911620801123e-09, 1.01780860092397e-07, 1.321548679014431e-06,
                                                    1.5252733804059841e-05, 0.0001540353039338161, 0.0013333558146428443,
                                                    0.009618129107628477, 0.05550410866482158, 0.24022650695910072,
                                                    0.6931471805599453, 1.0 };
    return estrin (coefficients, r) * powerOfTwoFromRounded (shifted);
}

} // namespace veksuite
