#include "BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

namespace
{
struct Coefficients
{
    double b0, b1, b2, a0, a1, a2;
};

// Shelf slope S = q clamped to 0.25 .. 1, shelf term beta = 2 sqrt(A) (s / 2) sqrt((A + 1/A)(1/S - 1) + 2),
// evaluated as s sqrt((A^2 + 1)(1/S - 1) + 2A): the same value within rounding, from A alone, so a
// moving gain needs one exponential and no square root or reciprocal of A before the one here.
double shelfBeta (double A, double s, double q)
{
    const double slope = std::clamp (q, 0.25, 1.0);
    return s * std::sqrt ((A * A + 1.0) * (1.0 / slope - 1.0) + 2.0 * A);
}

bool isShelf (int kind) { return kind == LowShelf || kind == HighShelf; }

bool cookbook (int kind, double c, double s, double A, double q, Coefficients& k)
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
// section. Inline in both entry points, so a gain-only re-design costs a single call.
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
} // namespace

void redesignSection (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate)
{
    if (f != section.frequency || sampleRate != section.sampleRate)
    {
        const double w0 = angleOf (f, sampleRate);
        section.cosW0 = std::cos (w0);
        section.sinW0 = std::sin (w0);
    }
    applyDesign (section, kind, f, q, gainDb, sampleRate);
}

void redesignSectionAt (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate, double cosW0, double sinW0)
{
    section.cosW0 = cosW0;
    section.sinW0 = sinW0;
    applyDesign (section, kind, f, q, gainDb, sampleRate);
}

void copyDesign (const BiquadSection& from, BiquadSection& to)
{
    const double z1 = to.z1, z2 = to.z2;
    to = from;
    to.z1 = z1;
    to.z2 = z2;
}

} // namespace veksuite
