#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Elementary functions for the drive curves, accurate to single precision (a few units in the
// last place at most) over the whole float range. They are branch-free, so the compiler can
// evaluate the four oversampled points of both channels together. Non-finite arguments give finite
// results; the engine's state guard deals with non-finite states.
namespace veksuite::colour
{

constexpr float halfPi = 1.57079632679489662f;

namespace detail
{
constexpr float log2e = 1.44269504088896341f;

// e^x - 1 for |x| <= 80 (callers clamp). Adding 1.5 x 2^23 rounds x log2(e) to the nearest
// integer k in the low mantissa bits, without a round trip through the integer unit.
inline float expMinusOneOfClamped (float x)
{
    constexpr float shifter = 12582912.0f; // 1.5 x 2^23
    constexpr float ln2High = 0.693145751953125f; // ln 2 split so that k * ln2High is exact
    constexpr float ln2Low = 1.42860682030941723e-6f;

    const float shifted = x * log2e + shifter;
    const float kf = shifted - shifter;
    const float r = (x - kf * ln2High) - kf * ln2Low; // x = k ln 2 + r, |r| <= ln 2 / 2

    // e^r - 1 = r q(r) by its Taylor series to r^7 (truncation below 6e-9 for |r| <= 0.347),
    // evaluated in pairs of terms so that the chain of dependent operations stays short.
    const float r2 = r * r;
    const float r4 = r2 * r2;
    const float low = (1.0f + r * (1.0f / 2)) + r2 * (1.0f / 6 + r * (1.0f / 24));
    const float high = (1.0f / 120 + r * (1.0f / 720)) + r2 * (1.0f / 5040);
    const float p = r * (low + r4 * high);

    // 2^k from k's bits (the shifter leaves k + 2^22 in the low 23 bits, k in -128..127).
    std::uint32_t shiftedBits;
    std::memcpy (&shiftedBits, &shifted, sizeof (shiftedBits));
    const std::uint32_t bits = (shiftedBits - 0x4B400000u + 127u) << 23;
    float twoToK;
    std::memcpy (&twoToK, &bits, sizeof (twoToK));

    // e^x - 1 = 2^k (p + 1) - 1 = 2^k p + (2^k - 1); both terms are exact scalings for k = 0.
    return twoToK * p + (twoToK - 1.0f);
}
} // namespace detail

// e^x - 1, accurate near 0 as well. The argument is limited to +-80 (NaN counts as -80).
inline float expMinusOne (float x)
{
    x = x < 80.0f ? x : 80.0f;
    x = x > -80.0f ? x : -80.0f;
    return detail::expMinusOneOfClamped (x);
}

// tanh x = sign(x) e / (e + 2) with e = e^(2|x|) - 1; |x| above 40 (and NaN) give +-1.
inline float tanhOf (float x)
{
    float twice = 2.0f * std::fabs (x);
    twice = twice < 80.0f ? twice : 80.0f;
    const float e = detail::expMinusOneOfClamped (twice);
    return std::copysign (e / (e + 2.0f), x);
}

// tanh x in double precision as x P(x^2) / Q(x^2), a rational fitted for the least relative error
// on |x| <= 9.5 (below 1e-10 there), for arguments known to lie in that range. Rounded to a float,
// the result is within half a unit in the last place plus that 1e-10. Odd, and 0 at 0.
constexpr double tanhRationalWithin (double x)
{
    // Both polynomials by pairs of terms (Estrin), so each is a chain of three steps after t.
    const double t = x * x, t2 = t * t, t4 = t2 * t2;
    const double p = (0.9999999999248702753 + 0.14083402885492636982 * t) + t2 * (0.0044048778596861755575 + 0.000041730270963011649212 * t)
                     + t4 * (1.0805394766315429568e-7 + 3.4798220597395428558e-11 * t);
    const double q = (1.0 + 0.47416736145521874175 * t) + t2 * (0.029127332920213311998 + 0.00049677939473207610746 * t)
                     + t4 * (2.5533411148720572811e-6 + 2.835472320998645696e-9 * t);
    return x * p / q;
}

// The same for any argument: |x| is limited to 9.5, where tanh is within 1.2e-8 of 1 and so rounds
// to +-1 in single precision, as it does for every larger |x|. NaN counts as 9.5.
constexpr double tanhRational (double x)
{
    x = x < 9.5 ? x : 9.5;
    x = x > -9.5 ? x : -9.5;
    return tanhRationalWithin (x);
}

inline float atanOf (float x)
{
    // atan |x| = pi / 2 - atan(1 / |x|) above 1, so t = min(|x|, 1 / |x|) <= 1.
    const float magnitude = std::fabs (x);
    const bool inverted = magnitude > 1.0f;
    const float t = (inverted ? 1.0f : magnitude) / (inverted ? magnitude : 1.0f);

    // Above tan(pi / 8), atan t = pi / 4 + atan((t - 1) / (t + 1)); either way the odd series
    // runs on |h| <= tan(pi / 8), to h^17 (truncation below 3e-9).
    const bool shifted = t > 0.414213562f;
    const float h = (shifted ? t - 1.0f : t) / (shifted ? t + 1.0f : 1.0f);
    const float h2 = h * h;
    const float series = h * (1.0f + h2 * (-1.0f / 3 + h2 * (1.0f / 5 + h2 * (-1.0f / 7 + h2 * (1.0f / 9 + h2 * (-1.0f / 11 + h2 * (1.0f / 13 + h2 * (-1.0f / 15 + h2 * (1.0f / 17)))))))));
    const float angle = (shifted ? 0.5f * halfPi : 0.0f) + series;
    return std::copysign (inverted ? halfPi - angle : angle, x);
}

// (2 / pi) asin(sin(pi / 2 c)): the odd triangle of period 4 through (0, 0) and (1, 1), computed
// exactly instead of through the ill-conditioned asin near its peaks. |c| is limited to 2^22,
// where floats are still spaced finer than the period.
inline float triangleFold (float c)
{
    float magnitude = std::fabs (c);
    magnitude = magnitude < 4194304.0f ? magnitude : 4194304.0f;

    // r = |c| - 4 floor((|c| + 1) / 4) lies in [-1, 3); the quotient is positive, so truncation
    // is the floor.
    const float whole = static_cast<float> (static_cast<std::int32_t> ((magnitude + 1.0f) * 0.25f));
    const float r = magnitude - 4.0f * whole;
    const float folded = r <= 1.0f ? r : 2.0f - r;
    return c < 0.0f ? -folded : folded;
}

} // namespace veksuite::colour
