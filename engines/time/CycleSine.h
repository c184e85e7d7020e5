#pragma once

#include <cmath>

// sin (2 pi x) and cos (2 pi x) for a (finite) phase x in cycles, by folding the phase into a quarter cycle
// and a Taylor polynomial to the 17th power: within 1e-13 of the library functions, at a fraction
// of their cost, for the per-frame LFOs and carriers.
namespace veksuite
{

inline double sinCycles (double cycles)
{
    constexpr double twoPi = 6.28318530717958647692;
    // r = cycles - floor (cycles + 0.5), in [-0.5, 0.5), without a library call.
    const double shifted = cycles + 0.5;
    double whole = static_cast<double> (static_cast<long long> (shifted));
    if (whole > shifted)
        whole -= 1.0;
    double r = cycles - whole;
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;
    const double x = twoPi * r, x2 = x * x;
    // 1/3!, 1/5!, ... 1/17! with alternating signs, by Horner's rule in x^2.
    double s = 1.0 / 355687428096000.0;
    s = -1.0 / 1307674368000.0 + x2 * s;
    s = 1.0 / 6227020800.0 + x2 * s;
    s = -1.0 / 39916800.0 + x2 * s;
    s = 1.0 / 362880.0 + x2 * s;
    s = -1.0 / 5040.0 + x2 * s;
    s = 1.0 / 120.0 + x2 * s;
    s = -1.0 / 6.0 + x2 * s;
    return x + x * x2 * s;
}

inline double cosCycles (double cycles)
{
    return sinCycles (cycles + 0.25);
}

} // namespace veksuite
