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

// 2^n for whole numbers n (|n| < 1023) held in the low mantissa bits of n + 1.5 x 2^52.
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

} // namespace veksuite
