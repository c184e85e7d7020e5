#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Which parameter rows changed since the previous frame: bit i is set where row i of the raw
// values differs bit for bit from the previous frame's. Called on every frame, so the common
// answer (nothing moved) must cost little.
namespace veksuite
{

namespace detail
{
#if defined(__SSE2__) || defined(_M_X64)
// Lane i all ones where rows first + i are bitwise equal.
inline __m128i equalRows (const float* raw, const float* previous, int first)
{
    return _mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (raw + first)),
                            _mm_loadu_si128 (reinterpret_cast<const __m128i*> (previous + first)));
}

inline std::uint32_t differingLanes (__m128i equal)
{
    return static_cast<std::uint32_t> (~_mm_movemask_ps (_mm_castsi128_ps (equal)) & 0xf);
}
#endif
} // namespace detail

inline std::uint32_t rowsThatDiffer (const float* raw, const float* previous, int count)
{
#if defined(__SSE2__) || defined(_M_X64)
    // Groups of four rows from row 0, the last group ending at the last row (it overlaps the one
    // before it when count is not a multiple of four). One test of all groups says whether
    // anything moved, and only then is the exact mask put together.
    if (count >= 4 && count <= 8) // the common case: two groups, written out
    {
        const __m128i low = detail::equalRows (raw, previous, 0);
        const __m128i high = detail::equalRows (raw, previous, count - 4);
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_and_si128 (low, high))) == 0xf)
            return 0;
        return detail::differingLanes (low) | detail::differingLanes (high) << (count - 4);
    }
    if (count > 8)
    {
        const int last = count - 4;
        __m128i allEqual = detail::equalRows (raw, previous, last);
        for (int row = 0; row < last; row += 4)
            allEqual = _mm_and_si128 (allEqual, detail::equalRows (raw, previous, row));
        if (_mm_movemask_ps (_mm_castsi128_ps (allEqual)) == 0xf)
            return 0;
        std::uint32_t moved = detail::differingLanes (detail::equalRows (raw, previous, last)) << last;
        for (int row = 0; row < last; row += 4)
            moved |= detail::differingLanes (detail::equalRows (raw, previous, row)) << row;
        return moved;
    }
#endif
    std::uint32_t moved = 0;
    for (int row = 0; row < count; ++row)
        if (std::memcmp (raw + row, previous + row, sizeof (float)) != 0)
            moved |= 1u << row;
    return moved;
}

} // namespace veksuite
