#pragma once

#include "Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision logarithms and powers for the gain laws, computed in double from a 32-entry
// table and a short polynomial, then rounded to float once: within one unit in the last place
// of the C library's log2f, log10f, exp2f, expf and powf (10, x), with a chain of dependent
// operations about half as long. Arguments: logarithms take positive finite values, powers any
// finite value (results beyond the float range become 0 or infinity, as the library's do).
namespace veksuite
{

namespace detail
{
// Logarithms reduce x to 2^k z with z in [0.7421875, 1.484375): entry i of the first two tables
// covers the 32nd part i of that range's bit patterns (entry 16 is centred on exactly 1, so there
// is no cancellation near 1) with the reciprocal of its centre and that reciprocal's exact
// logarithm, negated. Powers use the third: 2^(i / 32).
struct GainLawTables
{
    static constexpr std::uint64_t rangeStart = 0x3fe7c00000000000ull; // 0.7421875
    GainLawTables();
    double inverseCentre[32], log2Centre[32], powerOfTwo[32];
};
extern const GainLawTables gainLawTables;

// tanhOfPair's table: at each point k / 32 of [0, 10], the Taylor coefficients of tanh,
// a0 = tanh(k / 32) to a5.
struct TanhTable
{
    static constexpr double pointsPerUnit = 32.0, largest = 10.0;
    static constexpr int points = 321;
    TanhTable();
    double taylor[points][6];
};
extern const TanhTable tanhTable;

inline std::uint64_t bitsOf (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline double doubleOf (std::uint64_t bits)
{
    double value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// log2 of a positive finite double times unit (1 for log2, log10(2) for log10), accurate to
// about 2e-10 relative (and exact at powers of 2 when unit is 1). The unit scales the table
// value and the series' coefficients, so it adds no step after the series.
inline double logOfPositive (double x, double unit)
{
    const std::uint64_t bits = bitsOf (x);
    const std::uint64_t offset = bits - GainLawTables::rangeStart;
    const auto exponent = static_cast<std::int64_t> (offset) >> 52;
    const auto entry = static_cast<unsigned> (offset >> 47) & 31u;
    const double z = doubleOf (bits - (offset & 0xfff0000000000000ull));
    const double base = (static_cast<double> (exponent) + gainLawTables.log2Centre[entry]) * unit;

    // log2(1 + r) for |r| <= 1/64 by its Taylor series to r^5 (truncation below 2e-10 relative),
    // in pairs of terms so that the dependency chain stays short.
    const double r = z * gainLawTables.inverseCentre[entry] - 1.0;
    const double r2 = r * r;
    const double c = 1.4426950408889634 * unit; // log2(e) in the result's unit
    const double low = r * (c + r * (-c / 2));
    const double high = (c / 3 + r * (-c / 4)) + r2 * (c / 5);
    return (base + low) + r2 * r * high;
}

// 2^(x octavesPerUnit) for finite x (octavesPerUnit 1 for 2^x, log2(10) for 10^x, log2(e) for e^x),
// the exponent limited to +-1000 so the result stays a normal double (NaN counts as +1000).
inline double exp2OfFinite (double x, double octavesPerUnit = 1.0)
{
    const double limit = 1000.0 / octavesPerUnit;
    x = x < limit ? x : limit;
    x = x > -limit ? x : -limit;
    // n = round(32 y) for y = x octavesPerUnit in the low mantissa bits of shifted (1.5 x 2^52
    // moves them there), then y = n / 32 + r with |r| <= 1/64 and 2^y = 2^(n >> 5) 2^((n & 31) / 32) 2^r.
    // x (32 octavesPerUnit) is exactly 32 y, and does not wait for y.
    constexpr double shifter = 6755399441055744.0;
    const double shifted = x * (32.0 * octavesPerUnit) + shifter;
    const auto n = static_cast<std::int64_t> (bitsOf (shifted) - bitsOf (shifter));
    const double r = x * octavesPerUnit - (shifted - shifter) * (1.0 / 32.0);

    // 2^r by the Taylor series of e^(r ln 2) to r^4 (truncation below 2e-12 relative).
    constexpr double c1 = 0.6931471805599453, c2 = c1 * c1 / 2, c3 = c2 * c1 / 3, c4 = c3 * c1 / 4;
    const double r2 = r * r;
    const double p = (1.0 + r * c1) + r2 * ((c2 + r * c3) + r2 * c4);

    const double table = gainLawTables.powerOfTwo[n & 31];
    const double scaled = doubleOf (bitsOf (table) + (static_cast<std::uint64_t> (n >> 5) << 52));
    return scaled * p;
}
} // namespace detail

inline float log2Of (float x) { return static_cast<float> (detail::logOfPositive (x, 1.0)); }

inline float log10Of (float x) { return static_cast<float> (detail::logOfPositive (x, 0.30102999566398120)); }

inline float exp2Of (float x) { return static_cast<float> (detail::exp2OfFinite (x)); }

inline float expOf (float x) { return static_cast<float> (detail::exp2OfFinite (x, 1.4426950408889634)); }

// 10^x, as powf (10, x).
inline float pow10Of (float x) { return static_cast<float> (detail::exp2OfFinite (x, 3.3219280948873623)); }

// The float tanh of two arguments at once (the two channels), in a pair of double lanes: |x| is
// rounded to the nearest k / 32 and tanh is the degree-5 Taylor polynomial around that point in
// d = |x| - k / 32 (|d| <= 1/64), its coefficients from a table. Around 0 the polynomial is the
// odd series, so tiny arguments keep their full relative precision. Truncation stays below 1e-10
// relative, and the result is rounded to float once: within about half a unit in the last place
// of float, with no division and a short dependent chain. It is evaluated at |x| and given the
// sign of x, so it is exactly odd; |x| is limited to 10, where the float tanh is 1.
inline std::array<float, 2> tanhOfPair (float first, float second)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 x = _mm_unpacklo_ps (_mm_set_ss (first), _mm_set_ss (second));
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128d a = _mm_min_pd (_mm_cvtps_pd (_mm_andnot_ps (signBit, x)), _mm_set1_pd (detail::TanhTable::largest));

    // k in the low mantissa bits of rounded (1.5 x 2^52 moves them there); d is exact.
    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d rounded = _mm_add_pd (_mm_mul_pd (a, _mm_set1_pd (detail::TanhTable::pointsPerUnit)), shifter);
    const Lanes d (_mm_sub_pd (a, _mm_mul_pd (_mm_sub_pd (rounded, shifter), _mm_set1_pd (1.0 / detail::TanhTable::pointsPerUnit))));
    const __m128i k = _mm_and_si128 (_mm_castpd_si128 (rounded), _mm_set1_epi64x (511));
    const double* first6 = detail::tanhTable.taylor[_mm_cvtsi128_si32 (k)];
    const double* second6 = detail::tanhTable.taylor[_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (k, k))];
    const auto coefficient = [&] (int n) { return Lanes (_mm_loadh_pd (_mm_load_sd (first6 + n), second6 + n)); };

    // Estrin's scheme: (a0 + a1 d) + d^2 (a2 + a3 d) + d^4 (a4 + a5 d).
    const Lanes d2 = d * d;
    const Lanes value = (coefficient (0) + coefficient (1) * d) + d2 * ((coefficient (2) + coefficient (3) * d) + d2 * (coefficient (4) + coefficient (5) * d));
    const __m128 curve = _mm_or_ps (_mm_cvtpd_ps (value.v), _mm_and_ps (signBit, x));
    return { _mm_cvtss_f32 (curve), _mm_cvtss_f32 (_mm_shuffle_ps (curve, curve, 1)) };
#else
    return { std::tanh (first), std::tanh (second) };
#endif
}

} // namespace veksuite
