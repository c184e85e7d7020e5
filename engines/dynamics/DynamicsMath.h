#pragma once

#include "Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// Single-precision logarithms and powers for the gain laws, computed in double from a table and a
// short polynomial, then rounded to float once: within one unit in the last place of the C
// library's log2f, log10f, exp2f, expf and powf (10, x), with a chain of dependent operations
// about half as long. Arguments: logarithms take positive finite values, powers any finite value
// (results beyond the float range become 0 or infinity, as the library's do).
namespace veksuite
{

namespace detail
{
// Logarithms reduce a float x to 2^k z with z in [0.748046875, 1.49609375): entry i of the first
// two tables covers the 128th part i of that range's bit patterns (entry 64 is centred on exactly
// 1, so there is no cancellation near 1) with the reciprocal of its centre and that reciprocal's
// exact logarithm, negated. Powers use the third: 2^(i / 64).
struct GainLawTables
{
    static constexpr std::uint32_t rangeStart = 0x3f3f8000u; // 0.748046875f
    static constexpr int logEntries = 128, powerEntries = 64;
    GainLawTables();
    // The float at the centre of log entry i, whose reciprocal is inverseCentre[i].
    static float centreOf (int entry);
    double inverseCentre[logEntries], log2Centre[logEntries], powerOfTwo[powerEntries];
};
extern const GainLawTables gainLawTables;

// tanhInLanes's table: at each point k / 32 of [0, 10], the Taylor coefficients of tanh in the
// offset counted in 32nds, a_n / 32^n for a0 = tanh(k / 32) to a5 (the power-of-two scaling is
// exact). A row is padded to 64 bytes, so its address is k shifted, and it fills one cache line.
struct TanhTable
{
    static constexpr double pointsPerUnit = 32.0, largest = 10.0;
    static constexpr int points = 321, rowBytesLog2 = 6;
    TanhTable();
    alignas (64) double taylor[points][8];
};
extern const TanhTable tanhTable;

// The bits of a value read as another type of the same size (a float and its 32-bit pattern, a
// double and its 64-bit one).
template <typename To, typename From>
inline To sameBits (From value)
{
    static_assert (sizeof (To) == sizeof (From), "the two types must have the same size");
    To result;
    std::memcpy (&result, &value, sizeof (result));
    return result;
}

// A positive normal float x as 2^exponent z, with the table entry covering z and r = z / centre - 1
// (|r| <= 1/256). The reduction works on the float's own bits, so no conversion waits in front of
// it; callers that take another function of x from the same entry start from it too.
struct LogReduction
{
    std::int32_t exponent;
    std::uint32_t entry;
    double r;
};

inline LogReduction reducedForLog (float x)
{
    const auto bits = sameBits<std::uint32_t> (x);
    const std::uint32_t offset = bits - GainLawTables::rangeStart;
    const auto exponent = static_cast<std::int32_t> (offset) >> 23;
    const auto entry = (offset >> 16) & 127u;
    const double z = sameBits<float> (bits - (offset & 0xff800000u));
    return { exponent, entry, z * gainLawTables.inverseCentre[entry] - 1.0 };
}

// The same x as 2^octaves (1 + r), octaves its exponent plus the logarithm of the entry's centre.
// Its log2 is octaves + log2(1 + r), and a power x^q is 2^(q octaves) (1 + r)^q, whose first
// factor waits only for the float's bits and a table, not for a series.
struct NearCentre
{
    double octaves, r;
};

inline NearCentre nearCentreOf (float x)
{
    const auto [exponent, entry, r] = reducedForLog (x);
    return { static_cast<double> (exponent) + gainLawTables.log2Centre[entry], r };
}

// log2 x times unit (1 for log2, log10(2) for log10) from its split, accurate to about 5e-11
// relative (and exact at powers of 2 when unit is 1). The unit scales the table value and the
// series' coefficients, so it adds no step after the series.
inline double logOfNearCentre (NearCentre split, double unit)
{
    const double base = split.octaves * unit;

    // log2(1 + r) for |r| <= 1/256 by its Taylor series to r^4 (truncation below 5e-11 relative),
    // in pairs of terms so that the dependency chain stays short.
    const double r = split.r;
    const double c = 1.4426950408889634 * unit; // log2(e) in the result's unit
    const double low = r * (c + r * (-c / 2));
    const double high = c / 3 + r * (-c / 4);
    return (base + low) + (r * r) * r * high;
}

// log2 of a positive normal float times unit.
inline double logOfNormal (float x, double unit)
{
    return logOfNearCentre (nearCentreOf (x), unit);
}

// (1 + r)^q for |r| <= 1/256 and |q| <= 1, by the binomial series to r^3 (truncation below
// 3e-10 relative): the second factor of a power from nearCentreOf.
inline double onePlusToThe (double r, double q)
{
    const double c2 = q * (q - 1.0) * 0.5, c3 = c2 * (q - 2.0) * (1.0 / 3.0);
    return (1.0 + q * r) + (r * r) * (c2 + c3 * r);
}

// (1 + r)^q for |r| <= 1/256 and |q| <= 20, for an exponent that changes rarely (a knob): the
// binomial series to r^5 with its coefficients C(q, n) computed for each q (truncation below 1e-9
// relative, a hundredth of a float's unit), evaluated in pairs of terms so that the chain from r
// stays short.
struct OnePlusPower
{
    explicit OnePlusPower (double q)
    {
        c[0] = 1.0;
        for (int n = 1; n < 6; ++n)
            c[n] = c[n - 1] * (q - (n - 1)) * (1.0 / n);
    }

    double of (double r) const
    {
        const double r2 = r * r;
        return ((1.0 + c[1] * r) + r2 * (c[2] + c[3] * r)) + (r2 * r2) * (c[4] + c[5] * r);
    }

    double c[6];
};

// The same for any positive finite float: a subnormal one is moved into the normal range first.
inline double logOfPositive (float x, double unit)
{
    return x >= 1.17549435e-38f ? logOfNormal (x, unit) : logOfNormal (x * 16777216.0f, unit) - 24.0 * unit;
}

// 2^(n / 64) for a whole n (two's complement): the table's 2^((n & 63) / 64) with the whole
// octaves n >> 6 put straight into its exponent field ((n << 46) with the mantissa bits cleared
// is (n >> 6) << 52, negative n included).
inline double powerOfTwoOfSixtyFourths (std::uint64_t n)
{
    const double table = gainLawTables.powerOfTwo[n & 63];
    return sameBits<double> (sameBits<std::uint64_t> (table) + ((n << 46) & 0xfff0000000000000ull));
}

// 2^(y / 64) for y in 64ths of an octave, |y| <= 64000 (the result is then a normal double).
// A caller that has its exponent in this unit already (a gain law with its constants folded in)
// saves exp2OfFinite's limit and scaling on its chain.
inline double exp2OfSixtyFourths (double y)
{
    // y = n + r with n = round(y) in the low mantissa bits of shifted (1.5 x 2^52 moves them
    // there) and |r| <= 1/2 exact, so 2^(y / 64) = 2^(n >> 6) 2^((n & 63) / 64) 2^(r / 64).
    constexpr double shifter = 6755399441055744.0;
    const double shifted = y + shifter;
    const double r = y - (shifted - shifter);
    const auto n = sameBits<std::uint64_t> (shifted) - sameBits<std::uint64_t> (shifter);

    // 2^(r / 64) by the Taylor series of e^(r ln 2 / 64) to r^3 (truncation below 5e-11 relative).
    constexpr double c1 = 0.6931471805599453 / 64, c2 = c1 * c1 / 2, c3 = c2 * c1 / 3;
    const double p = (1.0 + r * c1) + (r * r) * (c2 + r * c3);

    return powerOfTwoOfSixtyFourths (n) * p;
}

// 2^(x octavesPerUnit) for finite x (octavesPerUnit 1 for 2^x, log2(10) for 10^x, log2(e) for e^x),
// the exponent limited to +-1000 so the result stays a normal double (NaN counts as +1000).
inline double exp2OfFinite (double x, double octavesPerUnit = 1.0)
{
    const double limit = 1000.0 / octavesPerUnit;
    x = x < limit ? x : limit;
    x = x > -limit ? x : -limit;
    return exp2OfSixtyFourths (x * (64.0 * octavesPerUnit));
}
} // namespace detail

inline float log2Of (float x) { return static_cast<float> (detail::logOfPositive (x, 1.0)); }

inline float log10Of (float x) { return static_cast<float> (detail::logOfPositive (x, 0.30102999566398120)); }

inline float exp2Of (float x) { return static_cast<float> (detail::exp2OfFinite (x)); }

inline float expOf (float x) { return static_cast<float> (detail::exp2OfFinite (x, 1.4426950408889634)); }

// 10^x, as powf (10, x).
inline float pow10Of (float x) { return static_cast<float> (detail::exp2OfFinite (x, 3.3219280948873623)); }

// pow10Of (x) for |x| <= 300, where its limit on the exponent never acts: one comparison less.
inline float pow10OfModerate (float x) { return static_cast<float> (detail::exp2OfSixtyFourths (x * (64.0 * 3.3219280948873623))); }

// The tanh of two arguments at once (the two channels), in a pair of double lanes: |x| is rounded
// to the nearest k / 32 and tanh is the degree-5 Taylor polynomial around that point in the offset
// d = 32 |x| - k (|d| <= 1/2), its coefficients from a table. Around 0 the polynomial is the odd
// series, so tiny arguments keep their full relative precision. Truncation stays below 1e-10
// relative, with no division and a short dependent chain. It is evaluated at |x| and given the
// sign of x, so it is exactly odd; |x| is limited to 10, where the float tanh is 1. The lanes hold
// the result before any rounding to float, for a caller that scales it first.
//
// This form takes the arguments already counted in 32nds (32 x), for a caller that can fold the
// factor into a gain it computes anyway; tanhInLanes below takes x itself. Both give the same bits
// (the factor 32 is exact).
inline Lanes tanhInLanesOfThirtySeconds (Lanes scaledArguments)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d x = scaledArguments.v;
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d scaled = _mm_min_pd (_mm_andnot_pd (signBit, x), _mm_set1_pd (detail::TanhTable::largest * detail::TanhTable::pointsPerUnit));

    // k = round(32 a) in the low mantissa bits of rounded (1.5 x 2^52 moves them there), and the
    // offset from k / 32 counted in 32nds, d = 32 a - k, exact.
    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d rounded = _mm_add_pd (scaled, shifter);
    const Lanes d (_mm_sub_pd (scaled, _mm_sub_pd (rounded, shifter)));
    constexpr int rowShift = detail::TanhTable::rowBytesLog2;
    const __m128i rowOffsets = _mm_and_si128 (_mm_slli_epi64 (_mm_castpd_si128 (rounded), rowShift), _mm_set1_epi64x (511 << rowShift));
    const auto* rows = reinterpret_cast<const char*> (detail::tanhTable.taylor);
    const auto* first6 = reinterpret_cast<const double*> (rows + static_cast<unsigned> (_mm_cvtsi128_si32 (rowOffsets)));
    const auto* second6 = reinterpret_cast<const double*> (rows + static_cast<unsigned> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (rowOffsets, rowOffsets))));
    const auto coefficient = [&] (int n) { return Lanes (_mm_loadh_pd (_mm_load_sd (first6 + n), second6 + n)); };

    // Estrin's scheme: (a0 + a1 d) + d^2 (a2 + a3 d) + d^4 (a4 + a5 d).
    const Lanes d2 = d * d;
    const Lanes value = (coefficient (0) + coefficient (1) * d) + d2 * ((coefficient (2) + coefficient (3) * d) + d2 * (coefficient (4) + coefficient (5) * d));
    return Lanes (_mm_or_pd (value.v, _mm_and_pd (signBit, x)));
#else
    return { std::tanh (scaledArguments.first() / detail::TanhTable::pointsPerUnit), std::tanh (scaledArguments.second() / detail::TanhTable::pointsPerUnit) };
#endif
}

inline Lanes tanhInLanes (Lanes arguments)
{
    return tanhInLanesOfThirtySeconds (arguments * detail::TanhTable::pointsPerUnit);
}

// The same for two float arguments.
inline Lanes tanhInLanes (float first, float second)
{
#if defined(__SSE2__) || defined(_M_X64)
    return tanhInLanes (Lanes (_mm_cvtps_pd (_mm_unpacklo_ps (_mm_set1_ps (first), _mm_set1_ps (second)))));
#else
    return tanhInLanes (Lanes (first, second));
#endif
}

// The float tanh of both arguments: tanhInLanes rounded to float once, within about half a unit
// in the last place of float.
inline std::array<float, 2> tanhOfPair (float first, float second)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 curve = _mm_cvtpd_ps (tanhInLanes (first, second).v);
    return { _mm_cvtss_f32 (curve), _mm_cvtss_f32 (_mm_shuffle_ps (curve, curve, 1)) };
#else
    const Lanes curve = tanhInLanes (first, second);
    return { static_cast<float> (curve.first()), static_cast<float> (curve.second()) };
#endif
}

} // namespace veksuite
