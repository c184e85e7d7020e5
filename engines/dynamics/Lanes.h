#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// Two doubles processed together, one per channel (or mid and side), in one pair of SSE2 lanes
// where the target has them: the arithmetic of the stereo filters written once for both lanes.
namespace veksuite
{

#if defined(__SSE2__) || defined(_M_X64)

struct Lanes
{
    __m128d v;

    Lanes (double both) : v (_mm_set1_pd (both)) {}
    Lanes (double first, double second) : v (_mm_set_pd (second, first)) {}
    explicit Lanes (__m128d value) : v (value) {}

    double first() const { return _mm_cvtsd_f64 (v); }
    double second() const { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
};

inline Lanes operator+ (Lanes a, Lanes b) { return Lanes (_mm_add_pd (a.v, b.v)); }
inline Lanes operator- (Lanes a, Lanes b) { return Lanes (_mm_sub_pd (a.v, b.v)); }
inline Lanes operator* (Lanes a, Lanes b) { return Lanes (_mm_mul_pd (a.v, b.v)); }
inline Lanes operator/ (Lanes a, Lanes b) { return Lanes (_mm_div_pd (a.v, b.v)); }

// Both lanes rounded to the nearest float, as a signal stored in float between two filters.
inline Lanes roundedToFloat (Lanes a) { return Lanes (_mm_cvtps_pd (_mm_cvtpd_ps (a.v))); }

// Flushes a group of states lane by lane: once every state of a lane is below 1e-25 in
// magnitude, all of that lane's states become exactly 0 together, so tails end in exact silence
// and never go denormal. (Flushing one state alone would remove the term that cancels another.)
inline void flushTogether (Lanes* states, int count)
{
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d bound = _mm_set1_pd (1e-25);
    __m128d audible = _mm_setzero_pd();
    for (int i = 0; i < count; ++i)
        audible = _mm_or_pd (audible, _mm_cmpge_pd (_mm_and_pd (states[i].v, magnitude), bound));
    for (int i = 0; i < count; ++i)
        states[i].v = _mm_and_pd (states[i].v, audible);
}

// The lanes' values limited to [low, high]; a NaN lane becomes low.
inline Lanes limit (Lanes a, double low, double high)
{
    return Lanes (_mm_min_pd (_mm_max_pd (a.v, _mm_set1_pd (low)), _mm_set1_pd (high)));
}

// Each lane as it is where its magnitude is at least floor and finite, else exactly 0: a state
// flushed before it goes denormal, and restarted from 0 after an overflow (infinity or NaN).
inline Lanes keptAbove (Lanes a, double floor)
{
    const __m128d magnitude = _mm_and_pd (a.v, _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL)));
    const __m128d kept = _mm_and_pd (_mm_cmpge_pd (magnitude, _mm_set1_pd (floor)), _mm_cmple_pd (magnitude, _mm_set1_pd (DBL_MAX)));
    return Lanes (_mm_and_pd (a.v, kept));
}

// 2^n for whole numbers n (|n| < 1023) held in the low bits of round + shifter (see tanh).
inline Lanes powerOfTwoFromRounded (Lanes rounded)
{
    const __m128i exponent = _mm_add_epi64 (_mm_castpd_si128 (rounded.v), _mm_set1_epi64x (1023));
    return Lanes (_mm_castsi128_pd (_mm_slli_epi64 (exponent, 52)));
}

#else

struct Lanes
{
    double a, b;

    Lanes (double both) : a (both), b (both) {}
    Lanes (double first, double second) : a (first), b (second) {}

    double first() const { return a; }
    double second() const { return b; }
};

inline Lanes operator+ (Lanes x, Lanes y) { return { x.a + y.a, x.b + y.b }; }
inline Lanes operator- (Lanes x, Lanes y) { return { x.a - y.a, x.b - y.b }; }
inline Lanes operator* (Lanes x, Lanes y) { return { x.a * y.a, x.b * y.b }; }
inline Lanes operator/ (Lanes x, Lanes y) { return { x.a / y.a, x.b / y.b }; }

inline Lanes roundedToFloat (Lanes x) { return { static_cast<float> (x.a), static_cast<float> (x.b) }; }

inline void flushTogether (Lanes* states, int count)
{
    bool audibleA = false, audibleB = false;
    for (int i = 0; i < count; ++i)
        audibleA = audibleA || std::fabs (states[i].a) >= 1e-25, audibleB = audibleB || std::fabs (states[i].b) >= 1e-25;
    for (int i = 0; i < count; ++i)
        states[i] = { audibleA ? states[i].a : 0.0, audibleB ? states[i].b : 0.0 };
}

inline Lanes limit (Lanes x, double low, double high)
{
    const auto limited = [low, high] (double value) { return std::min (value > low ? value : low, high); };
    return { limited (x.a), limited (x.b) };
}

inline Lanes keptAbove (Lanes x, double floor)
{
    const auto kept = [floor] (double value) { return std::fabs (value) >= floor && std::fabs (value) <= DBL_MAX ? value : 0.0; };
    return { kept (x.a), kept (x.b) };
}

#endif

#if defined(__GNUC__) || defined(__clang__)
    #define VEK_LANES_INLINE __attribute__ ((always_inline)) inline
#else
    #define VEK_LANES_INLINE inline
#endif

namespace detail
{
// The bodies of expm1 and tanh for any vector of doubles with +, -, *, / and
// powerOfTwoFromRounded (tanhBody also limit): Lanes here, four lanes in a kernel compiled for a
// wider unit. They are always inlined, so each copy is compiled for its caller's unit; every
// operation rounds on its own, so every width gives the same bits.

// expm1 of each lane, for arguments within +-700.
template <typename V>
VEK_LANES_INLINE V expm1Body (V y)
{
    // n = round(y / ln 2) by the shifter trick (the sum's low mantissa bits hold n), then
    // r = y - n ln 2 with ln 2 split in two so that n ln2High is exact; |r| <= ln 2 / 2.
    const V shifter = 6755399441055744.0; // 1.5 * 2^52
    const V rounded = y * 1.4426950408889634 + shifter;
    const V n = rounded - shifter;
    const V r = (y - n * 0.693147182464599609375) - n * -1.904654299957768e-09;

    // expm1(r) = r (1 + r/2! + ... + r^12/13!), the polynomial in Estrin's scheme to keep the
    // dependency chain short; the truncation error is below 1e-17 relative.
    const V r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const V p01 = r * 0.5 + 1.0;
    const V p23 = r * (1.0 / 24.0) + (1.0 / 6.0);
    const V p45 = r * (1.0 / 720.0) + (1.0 / 120.0);
    const V p67 = r * (1.0 / 40320.0) + (1.0 / 5040.0);
    const V p89 = r * (1.0 / 3628800.0) + (1.0 / 362880.0);
    const V p1011 = r * (1.0 / 479001600.0) + (1.0 / 39916800.0);
    const V low = p23 * r2 + p01, middle = p67 * r2 + p45, high = p1011 * r2 + p89;
    const V top = r4 * (1.0 / 6227020800.0) + high;
    const V expm1R = r * (top * r8 + (middle * r4 + low));

    // expm1(y) = 2^n expm1(r) + (2^n - 1): exact for n = 0, no cancellation otherwise.
    const V scale = powerOfTwoFromRounded (rounded);
    return scale * expm1R + (scale - 1.0);
}

// tanh x = e / (e + 2) with e = expm1(2x), from 2x already limited to +-40 (where tanh is +-1
// in double).
template <typename V>
VEK_LANES_INLINE V tanhOfDoubled (V twiceX)
{
    const V e = expm1Body (twiceX);
    return e / (e + 2.0);
}

// tanh of any argument (a NaN lane counts as -20).
template <typename V>
VEK_LANES_INLINE V tanhBody (V x)
{
    return tanhOfDoubled (limit (x * 2.0, -40.0, 40.0));
}
} // namespace detail

// Hyperbolic tangent of both lanes in double precision (within a few units in the last place of
// std::tanh), branch-free so both lanes go through together.
inline Lanes tanh (Lanes x)
{
#if defined(__SSE2__) || defined(_M_X64)
    return detail::tanhBody (x);
#else
    return { std::tanh (x.a), std::tanh (x.b) };
#endif
}

} // namespace veksuite
