#pragma once

#include "Lanes.h"

// tanh in double precision from few operations and no exponential: x = c + r with c the nearest
// multiple of 1/32 in [-20, 20] and |r| <= 1/64, tanh(c) from a table and tanh(r) from a short odd series,
// joined by the addition theorem. Within one and a half units in the last place of the exact
// value.
namespace veksuite
{
namespace detail
{
// tanh(j / 32) for j = -640 to 640 (+-20, beyond which tanh is +-1 in double) as a pair: its
// nearest double and what that double misses of it, entry j + 640. A pair fills 16 bytes, so its
// offset is the entry shifted.
struct TanhPairTable
{
    static constexpr double pointsPerUnit = 32.0, largest = 20.0;
    static constexpr int points = 1281, pairBytesLog2 = 4, indexMask = 2047;
    TanhPairTable();
    alignas (16) double pairs[points][2];
};
extern const TanhPairTable tanhPairTable;

// The table's two parts at the points rounded holds, for each lane of a vector.
template <typename V>
struct TanhPairs
{
    V high, low;
};

// tanh of each lane for any vector of doubles with +, -, *, / and these helpers, found by the
// vector's namespace: limit (a NaN lane becomes the lower bound) and tanhPairsAt (the table's
// pairs at the entries held in the low mantissa bits of each lane). Always inlined, so each copy
// is compiled for its caller's unit; every operation rounds on its own, so every width gives the
// same bits. A NaN lane gives -1.
template <typename V>
VEK_LANES_INLINE V tableTanhBody (V x)
{
    // The entry j + 640 = round(32 x) + 640 in the low mantissa bits of rounded (1.5 x 2^47 has a
    // unit of 1/32 there, and 20 more moves the entries of negative points up), and r = x - j / 32
    // exact. The table holds tanh at negative points as well, so the sign needs no handling.
    constexpr double shifter = 211106232532992.0 + TanhPairTable::largest;
    const V limited = limit (x, -TanhPairTable::largest, TanhPairTable::largest);
    const V rounded = limited + shifter;
    const V r = limited - (rounded - shifter);
    const TanhPairs<V> table = tanhPairsAt (rounded);

    // tanh r by its Taylor series to r^9 (truncation below 1e-20 relative for |r| <= 1/64).
    constexpr double c3 = -1.0 / 3.0, c5 = 2.0 / 15.0, c7 = -17.0 / 315.0, c9 = 62.0 / 2835.0;
    const V r2 = r * r;
    const V t = r + (r2 * r) * (((r2 * c9 + c7) * r2 + c5) * r2 + c3);

    // tanh(c + r) - tanh c = tanh r (1 - tanh^2 c) / (1 + tanh c tanh r): a correction small
    // beside tanh c (but near 0), so its roundings hardly count, and the table's high part is
    // added last. The low part joins the correction's numerator (its product with tanh c tanh r
    // is far below a unit of the result).
    const V correction = (t * (1.0 - table.high * table.high) + table.low) / (table.high * t + 1.0);
    return table.high + correction;
}
} // namespace detail

#if defined(__SSE2__) || defined(_M_X64)
VEK_LANES_INLINE detail::TanhPairs<Lanes> tanhPairsAt (Lanes rounded)
{
    using Table = detail::TanhPairTable;
    const __m128i offsets = _mm_and_si128 (_mm_slli_epi64 (_mm_castpd_si128 (rounded.v), Table::pairBytesLog2),
                                           _mm_set1_epi64x (Table::indexMask << Table::pairBytesLog2));
    const auto* bytes = reinterpret_cast<const char*> (detail::tanhPairTable.pairs);
    const auto offset = [] (__m128i in) { return static_cast<unsigned> (_mm_cvtsi128_si32 (in)); };
    const __m128d first = _mm_load_pd (reinterpret_cast<const double*> (bytes + offset (offsets)));
    const __m128d second = _mm_load_pd (reinterpret_cast<const double*> (bytes + offset (_mm_unpackhi_epi64 (offsets, offsets))));
    return { Lanes (_mm_unpacklo_pd (first, second)), Lanes (_mm_unpackhi_pd (first, second)) };
}
#endif

// tanh of both lanes in double precision (see above).
inline Lanes tanhByTable (Lanes x)
{
#if defined(__SSE2__) || defined(_M_X64)
    return detail::tableTanhBody (x);
#else
    return { std::tanh (x.first()), std::tanh (x.second()) };
#endif
}

} // namespace veksuite
