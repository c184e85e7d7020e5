#pragma once

#include "TimePrimitives.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Elementary functions the Time products evaluate for both channels of a frame at once, in the
// two double lanes of one SSE2 register where the target has them.
namespace veksuite
{

// The 32-bit float tanh of the left and right values, computed in double and rounded once to
// float: for y = 2 |x| (|x| held at 10, where tanh already rounds to 1 in float),
// y = k ln 2 + r with |r| <= ln 2 / 2 (k by adding 1.5 x 2^52, which leaves it in the low
// mantissa bits), expm1 (r) by its Taylor series to r^8 (relative error below 6e-10),
// e = expm1 (y) = 2^k expm1 (r) + (2^k - 1), and tanh |x| = e / (e + 2), given the sign of x.
// Within one unit in the last place of the correctly rounded result; NaN stays NaN.
inline StereoPair tanhPair (StereoPair x)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d in = _mm_cvtps_pd (_mm_setr_ps (x.left, x.right, 0.0f, 0.0f));
    const __m128d signBit = _mm_set1_pd (-0.0);
    // min (10, |x|) keeps a NaN (the second operand) as it is.
    const __m128d magnitude = _mm_min_pd (_mm_set1_pd (10.0), _mm_andnot_pd (signBit, in));
    const __m128d y = _mm_add_pd (magnitude, magnitude);

    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d rounded = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634)), shifter);
    const __m128d k = _mm_sub_pd (rounded, shifter);
    const __m128d r = _mm_sub_pd (y, _mm_mul_pd (k, _mm_set1_pd (0.69314718055994531)));

    // expm1 (r) = r + r^2 p (r) with p the Taylor terms 1/2! + r/3! + ... + r^6/8!, grouped in
    // pairs (Estrin's scheme) so that the chain of dependent operations stays short.
    const __m128d r2 = _mm_mul_pd (r, r), r4 = _mm_mul_pd (r2, r2);
    const auto pairOfTerms = [r] (double first, double second) { return _mm_add_pd (_mm_set1_pd (first), _mm_mul_pd (r, _mm_set1_pd (second))); };
    const __m128d low = _mm_add_pd (pairOfTerms (1.0 / 2.0, 1.0 / 6.0), _mm_mul_pd (r2, pairOfTerms (1.0 / 24.0, 1.0 / 120.0)));
    const __m128d high = _mm_add_pd (pairOfTerms (1.0 / 720.0, 1.0 / 5040.0), _mm_mul_pd (r2, _mm_set1_pd (1.0 / 40320.0)));
    const __m128d expm1R = _mm_add_pd (r, _mm_mul_pd (r2, _mm_add_pd (low, _mm_mul_pd (r4, high))));

    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (rounded), _mm_set1_epi64x (1023)), 52));
    // e / (e + 2) with e = 2^k expm1 (r) + (2^k - 1), the divisor formed beside e as
    // 2^k expm1 (r) + (2^k + 1) to keep the chain short.
    const __m128d scaled = _mm_mul_pd (scale, expm1R);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d tanhMagnitude = _mm_div_pd (_mm_add_pd (scaled, _mm_sub_pd (scale, one)), _mm_add_pd (scaled, _mm_add_pd (scale, one)));
    const __m128d result = _mm_or_pd (tanhMagnitude, _mm_and_pd (signBit, in));

    const __m128 single = _mm_cvtpd_ps (result);
    return { _mm_cvtss_f32 (single), _mm_cvtss_f32 (_mm_shuffle_ps (single, single, 1)) };
#else
    return { std::tanh (x.left), std::tanh (x.right) };
#endif
}

} // namespace veksuite
