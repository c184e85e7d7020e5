#pragma once

#include "BiquadSection.h"

#include <algorithm>
#include <cmath>

// The low and high shelf of the Audio EQ Cookbook, normalised, arranged for a short chain from
// the gain to the coefficients: for a shelf whose gain moves on every frame.
namespace veksuite
{

struct ShelfCoefficients
{
    double b0, b1, b2, a1, a2;
};

// From A = 10^(gainDb / 40), the cos c and sin s of w0 and the slope S (used within 0.25 .. 1).
// With P = (A+1) + (A-1)c and beta = sqrt(B), B = s^2 ((A^2+1)(1/S - 1) + 2A), the cookbook's a0
// is P + beta and its a2 is P - beta. A high shelf is the low shelf's formula with c negated and
// b1, a1 negated.
inline ShelfCoefficients shelfCoefficients (int kind, double cosW0, double sinW0, double A, double slope)
{
    const double sign = kind == HighShelf ? -1.0 : 1.0;
    const double c = cosW0 * sign;
    const double s2 = sinW0 * sinW0, slopeTerm = (1.0 / std::clamp (slope, 0.25, 1.0) - 1.0) * s2;
    const double B = (A * slopeTerm) * A + ((2.0 * s2) * A + slopeTerm);
    const double beta = std::sqrt (B);
    const double up = A + 1.0, down = A - 1.0;
    const double P = up + down * c, Q = up - down * c;

    // 1/a0. Since a0 a2 = P^2 - B, it is a2 / (P^2 - B), whose division runs beside the square
    // root instead of after it; but where beta is near P (a2 near 0) both differences cancel, so
    // that form is taken only while beta is below P / 2 or above 2 P (B below P^2 / 4 or above
    // 4 P^2, known before the root), and 1 / (P + beta) otherwise.
    const double a2 = P - beta;
    double scale;
    if (4.0 * B < P * P || B > 4.0 * (P * P))
        scale = a2 * (1.0 / (P * P - B));
    else
        scale = 1.0 / (P + beta);
    // At 0 dB (A = 1, Q = P) b1 = a1 and b2 = a2 come out exactly; b0 is set to exactly 1, so a
    // flat shelf passes its input unchanged.
    return { A == 1.0 ? 1.0 : A * (Q + beta) * scale, sign * 2.0 * A * (down - up * c) * scale, A * (Q - beta) * scale,
             sign * -2.0 * (down + up * c) * scale, a2 * scale };
}

} // namespace veksuite
