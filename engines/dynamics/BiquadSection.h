#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

// One second-order filter section in transposed direct form II, designed from the Audio EQ
// Cookbook formulas. The design it holds is cached, so re-designing with identical arguments
// costs one comparison, and a re-design never touches the state.
namespace veksuite
{

enum FilterKind
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2, // constant 0 dB peak gain
    Peak = 3,
    LowShelf = 4,
    HighShelf = 5
};

struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double frequency = -1.0, q = -1.0, gainDb = -999.0, sampleRate = -1.0;
    int kind = 0;
    // cos and sin of the cached design's w0, reused when only the gain changes.
    double cosW0 = 1.0, sinW0 = 0.0;

    void reset() { *this = BiquadSection(); }

    // Filters one sample. When both states fall below 1e-25 they are flushed to exactly 0 together,
    // so tails end in exact silence and never go denormal. Flushing one state alone would remove
    // the term that cancels the other, which can feed a resonant section's tail for ever.
    double process (double x)
    {
        const double y = b0 * x + z1;
        const double next1 = b1 * x - a1 * y + z2;
        const double next2 = b2 * x - a2 * y;
        const bool audible = std::fabs (next1) >= flushBound || std::fabs (next2) >= flushBound;
        z1 = audible ? next1 : 0.0;
        z2 = audible ? next2 : 0.0;
        return y;
    }

    static constexpr double flushBound = 1e-25;
};

// Filters one sample through each section of a stereo stage, whose two sections share one design
// (the left one's coefficients are used for both). Computes exactly what two process() calls do,
// with both channels in one pair of SSE2 lanes where the target has them.
inline void processStereo (BiquadSection& left, BiquadSection& right, double& x0, double& x1)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128d x = _mm_set_pd (x1, x0);
    const __m128d z1 = _mm_set_pd (right.z1, left.z1);
    const __m128d z2 = _mm_set_pd (right.z2, left.z2);
    const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (left.b0), x), z1);
    __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (left.b1), x), _mm_mul_pd (_mm_set1_pd (left.a1), y)), z2);
    __m128d n2 = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (left.b2), x), _mm_mul_pd (_mm_set1_pd (left.a2), y));
    // Flush: keep a lane's states only where either is at least 1e-25 in magnitude (the sign bit
    // masked off for the test).
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d bound = _mm_set1_pd (BiquadSection::flushBound);
    const __m128d audible = _mm_or_pd (_mm_cmpge_pd (_mm_and_pd (n1, magnitude), bound), _mm_cmpge_pd (_mm_and_pd (n2, magnitude), bound));
    n1 = _mm_and_pd (n1, audible);
    n2 = _mm_and_pd (n2, audible);
    _mm_storel_pd (&left.z1, n1);
    _mm_storeh_pd (&right.z1, n1);
    _mm_storel_pd (&left.z2, n2);
    _mm_storeh_pd (&right.z2, n2);
    _mm_storel_pd (&x0, y);
    _mm_storeh_pd (&x1, y);
#else
    x0 = left.process (x0);
    x1 = right.process (x1);
#endif
}

// Computes a section's coefficients for an already clamped design and caches that design.
void redesignSection (BiquadSection& section, int kind, double frequency, double q, double gainDb, double sampleRate);

// The same, with the cos and sin of the design's angle w0 computed by the caller (several sections'
// angles at once).
void redesignSectionAt (BiquadSection& section, int kind, double frequency, double q, double gainDb, double sampleRate, double cosW0, double sinW0);

// A design's angle w0 = 2 pi f / sampleRate.
inline double angleOf (double frequency, double sampleRate)
{
    return 2.0 * 3.14159265358979323846 * frequency / sampleRate;
}

// The frequency and q a design uses: f within 5 Hz .. 0.45 * sampleRate, q within 0.2 .. 20.
inline double clampedFrequency (double frequency, double sampleRate) { return std::min (std::max (5.0, frequency), 0.45 * sampleRate); }
inline double clampedQ (double q) { return std::clamp (q, 0.2, 20.0); }

// Whether a section holds the design of these already clamped arguments.
inline bool isCachedDesign (const BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate)
{
    return kind == section.kind && f == section.frequency && q == section.q && gainDb == section.gainDb && sampleRate == section.sampleRate;
}

// (Re)designs a section. The frequency is kept within 5 Hz .. 0.45 * sampleRate and q within
// 0.2 .. 20. Returns false when the clamped design equals the cached one (nothing changes); that
// check is inline, as most calls end there.
inline bool designSection (BiquadSection& section, int kind, double frequency, double q, double gainDb, double sampleRate)
{
    const double f = clampedFrequency (frequency, sampleRate);
    q = clampedQ (q);
    if (isCachedDesign (section, kind, f, q, gainDb, sampleRate))
        return false;
    redesignSection (section, kind, f, q, gainDb, sampleRate);
    return true;
}

// Gives the second section the first one's design (coefficients and cache), keeping its state.
void copyDesign (const BiquadSection& from, BiquadSection& to);

} // namespace veksuite
