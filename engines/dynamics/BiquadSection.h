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

// A design's angle w0 = 2 pi f / sampleRate.
inline double angleOf (double frequency, double sampleRate)
{
    return 2.0 * 3.14159265358979323846 * frequency / sampleRate;
}

namespace detail
{
struct Coefficients
{
    double b0, b1, b2, a0, a1, a2;
};

// Shelf slope S = q clamped to 0.25 .. 1, shelf term beta = 2 sqrt(A) (s / 2) sqrt((A + 1/A)(1/S - 1) + 2),
// evaluated as s sqrt((A^2 + 1)(1/S - 1) + 2A): the same value within rounding, from A alone, so a
// moving gain needs one exponential and no square root or reciprocal of A before the one here.
inline double shelfBeta (double A, double s, double q)
{
    const double slope = std::clamp (q, 0.25, 1.0);
    return s * std::sqrt ((A * A + 1.0) * (1.0 / slope - 1.0) + 2.0 * A);
}

inline bool isShelf (int kind) { return kind == LowShelf || kind == HighShelf; }

inline bool cookbook (int kind, double c, double s, double A, double q, Coefficients& k)
{
    const double alpha = s / (2.0 * q);
    switch (kind)
    {
        case LowPass:  k = { (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha }; return true;
        case HighPass: k = { (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha }; return true;
        case BandPass: k = { alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha }; return true;
        case Peak:     k = { 1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A }; return true;
        case LowShelf:
        {
            const double beta = shelfBeta (A, s, q);
            k = { A * ((A + 1.0) - (A - 1.0) * c + beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * c), A * ((A + 1.0) - (A - 1.0) * c - beta),
                  (A + 1.0) + (A - 1.0) * c + beta, -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - beta };
            return true;
        }
        case HighShelf:
        {
            const double beta = shelfBeta (A, s, q);
            k = { A * ((A + 1.0) + (A - 1.0) * c + beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * c), A * ((A + 1.0) + (A - 1.0) * c - beta),
                  (A + 1.0) - (A - 1.0) * c + beta, 2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - beta };
            return true;
        }
        default: return false;
    }
}

// Caches the design and computes its coefficients from the cos and sin of w0 already stored in the
// section.
inline void applyDesign (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate)
{
    section.kind = kind;
    section.frequency = f;
    section.q = q;
    section.gainDb = gainDb;
    section.sampleRate = sampleRate;

    // A = 10^(gainDb / 40), exactly 1 at 0 dB. The shelves take it as one exponential and scale by
    // one reciprocal of a0: their gain is the knob that moves, and one division in place of five
    // shortens that chain. The other kinds keep the power function and the five divisions, which
    // the dynamic equaliser's bells are matched against bit for bit.
    const bool shelf = isShelf (kind);
    double A = 1.0;
    if (gainDb != 0.0)
        A = shelf ? std::exp (gainDb * (2.302585092994045684 / 40.0)) : std::pow (10.0, gainDb / 40.0);
    Coefficients k;
    if (! cookbook (kind, section.cosW0, section.sinW0, A, q, k))
        return;
    const double scale = shelf ? 1.0 / k.a0 : 0.0;
    const auto normalised = [&] (double coefficient) { return shelf ? coefficient * scale : coefficient / k.a0; };
    section.b0 = normalised (k.b0);
    section.b1 = normalised (k.b1);
    section.b2 = normalised (k.b2);
    section.a1 = normalised (k.a1);
    section.a2 = normalised (k.a2);
}
} // namespace detail

// Computes a section's coefficients for an already clamped design and caches that design. Inline,
// so that each caller gets the design of its own kinds only.
inline void redesignSection (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate)
{
    if (f != section.frequency || sampleRate != section.sampleRate)
    {
        const double w0 = angleOf (f, sampleRate);
        section.cosW0 = std::cos (w0);
        section.sinW0 = std::sin (w0);
    }
    detail::applyDesign (section, kind, f, q, gainDb, sampleRate);
}

// The same, with the cos and sin of the design's angle w0 computed by the caller (several sections'
// angles at once).
inline void redesignSectionAt (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate, double cosW0, double sinW0)
{
    section.cosW0 = cosW0;
    section.sinW0 = sinW0;
    detail::applyDesign (section, kind, f, q, gainDb, sampleRate);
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
inline void copyDesign (const BiquadSection& from, BiquadSection& to)
{
    const double z1 = to.z1, z2 = to.z2;
    to = from;
    to.z1 = z1;
    to.z2 = z2;
}

} // namespace veksuite
