#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Whether rows 0..count-1 of two value arrays are equal bit for bit. Asked on every frame, so the
// common answer (nothing moved) must cost little: for 8 to 16 rows, four groups of four, the
// last two ending at the last row, compared in vector registers without a call; other counts (and
// other processors) go through memcmp.
namespace veksuite
{

inline bool sameRows (const float* a, const float* b, int count)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (count >= 8 && count <= 16)
    {
        const auto equal = [a, b] (int first) {
            return _mm_cmpeq_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + first)),
                                    _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + first)));
        };
        const __m128i all = _mm_and_si128 (_mm_and_si128 (equal (0), equal (4)), _mm_and_si128 (equal (count - 8), equal (count - 4)));
        return _mm_movemask_epi8 (all) == 0xffff;
    }
#endif
    return std::memcmp (a, b, sizeof (float) * (std::size_t) count) == 0;
}

} // namespace veksuite
