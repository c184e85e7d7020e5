#pragma once

#include "Lanes.h"

// tanh in double precision from few operations and no exponential: x = c + r with c the nearest
// multiple of 1/32 in [-20, 20] and |r| <= 1/64, tanh(c) from a table and tanh(r) from a short
// odd series, joined by the addition theorem. Within one and a half units in the last place of
// the exact value. Where the result is rounded to float anyway, DynamicsMath's tanhInLanes (1e-10
// relative, no division) is the shorter chain.
namespace veksuite
{
namespace detail
{
// tanh(j / 32), rounded to double, for j = -640 to 640 (+-20, beyond which tanh is +-1 in double)
// at entry j + 640.
struct TanhPointTable
{
    static constexpr double pointsPerUnit = 32.0, largest = 20.0;
    static constexpr int points = 1281, indexMask = 2047;
    TanhPointTable();
    double tanhAt[points];
};
extern const TanhPointTable tanhPointTable;

// tanh of each lane for any vector of doubles with +, -, *, / and these helpers, found by the
// vector's namespace: limit (a NaN lane becomes the lower bound) and tanhAtPoints (the table's
// values at the entries held in the low mantissa bits of each lane). Always inlined, so each copy
// is compiled for its caller's unit; every operation rounds on its own, so every width gives the
// same bits. A NaN lane gives -1.
template <typename V>
VEK_LANES_INLINE V preciseTanhBody (V x)
{
    // The entry j + 640 = round(32 x) + 640 in the low mantissa bits of rounded (1.5 x 2^47 has a
    // unit of 1/32 there, and 20 more moves the entries of negative points up), and r = x - j / 32
    // exact. The table holds tanh at negative points as well, so the sign needs no handling.
    constexpr double shifter = 211106232532992.0 + TanhPointTable::largest;
    const V limited = limit (x, -TanhPointTable::largest, TanhPointTable::largest);
    const V rounded = limited + shifter;
    const V r = limited - (rounded - shifter);
    const V tanhC = tanhAtPoints (rounded);

    // tanh r by its Taylor series to r^9 (truncation below 1e-20 relative for |r| <= 1/64).
    constexpr double c3 = -1.0 / 3.0, c5 = 2.0 / 15.0, c7 = -17.0 / 315.0, c9 = 62.0 / 2835.0;
    const V r2 = r * r;
    const V t = r + (r2 * r) * (((r2 * c9 + c7) * r2 + c5) * r2 + c3);

    // tanh(c + r) - tanh c = tanh r (1 - tanh^2 c) / (1 + tanh c tanh r): a correction small
    // beside tanh c (but near 0), so its roundings hardly count, added to the table's value last.
    return tanhC + (t * (1.0 - tanhC * tanhC)) / (tanhC * t + 1.0);
}
} // namespace detail

#if defined(__SSE2__) || defined(_M_X64)
VEK_LANES_INLINE Lanes tanhAtPoints (Lanes rounded)
{
    const __m128i entries = _mm_and_si128 (_mm_castpd_si128 (rounded.v), _mm_set1_epi64x (detail::TanhPointTable::indexMask));
    const double* table = detail::tanhPointTable.tanhAt;
    const auto first = static_cast<unsigned> (_mm_cvtsi128_si32 (entries));
    const auto second = static_cast<unsigned> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (entries, entries)));
    return Lanes (_mm_loadh_pd (_mm_load_sd (table + first), table + second));
}
#endif

// tanh of both lanes in double precision (see above).
inline Lanes preciseTanh (Lanes x)
{
#if defined(__SSE2__) || defined(_M_X64)
    return detail::preciseTanhBody (x);
#else
    return { std::tanh (x.first()), std::tanh (x.second()) };
#endif
}

} // namespace veksuite
