#pragma once

#include "Polynomial.h"

#include <array>
#include <cmath>

// Sine, cosine and tangent of 2 pi x for a phase x in cycles, by Taylor polynomials on a reduced
// angle, at a fraction of the library functions' cost, for the per-frame LFOs, carriers and
// swept filter coefficients.
namespace veksuite
{

constexpr double cycleTwoPi = 6.28318530717958647692;

// sin x for |x| <= pi / 2, to the 17th power, and cos x for |x| <= pi / 4, to the 16th, as
// polynomials in x^2 (1/17!, ... 1/3!, 1 and 1/16!, ... 1/2!, 1 with alternating signs).
// Branch-free, so that two channels' angles can run side by side (T a double or a pair of lanes).
// Horner's rule by default; Estrin's scheme where the chain of dependent steps matters more than
// the count of operations.
template <Evaluation Scheme = Evaluation::horner, typename T>
inline T sinTaylor (T x)
{
    constexpr std::array<double, 8> coefficients { 1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
                                                   1.0 / 362880.0, -1.0 / 5040.0, 1.0 / 120.0, -1.0 / 6.0 };
    const T x2 = x * x;
    return x + x * x2 * polynomial<Scheme> (coefficients, x2);
}

template <Evaluation Scheme = Evaluation::horner, typename T>
inline T cosTaylor (T x)
{
    constexpr std::array<double, 9> coefficients { 1.0 / 20922789888000.0, -1.0 / 87178291200.0, 1.0 / 479001600.0, -1.0 / 3628800.0,
                                                   1.0 / 40320.0, -1.0 / 720.0, 1.0 / 24.0, -1.0 / 2.0, 1.0 };
    return polynomial<Scheme> (coefficients, x * x);
}

// sin (2 pi x) for any finite x: the phase folded into a quarter cycle, within 1e-13 of the
// library function.
inline double sinCycles (double cycles)
{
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
    return sinTaylor (cycleTwoPi * r);
}

inline double cosCycles (double cycles)
{
    return sinCycles (cycles + 0.25);
}

// tan (2 pi x) for |x| <= 1/8 cycle, as the quotient of the two polynomials (in Estrin's scheme,
// for a swept coefficient whose latency counts): within 2 units in the last place of the library
// function, for a double or a pair of lanes.
template <typename T>
inline T tanEighthCycles (T cycles)
{
    const T x = cycles * cycleTwoPi;
    return sinTaylor<Evaluation::estrin> (x) / cosTaylor<Evaluation::estrin> (x);
}

} // namespace veksuite
