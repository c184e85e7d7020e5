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

// Shelf slope S = q clamped to 0.25 .. 1, shelf term beta = 2 sqrt(A) (s / 2) sqrt((A + 1/A)(1/S - 1) + 2).
double shelfBeta (double A, double rootA, double inverseA, double s, double q)
{
    const double slope = std::clamp (q, 0.25, 1.0);
    return 2.0 * rootA * (s / 2.0) * std::sqrt ((A + inverseA) * (1.0 / slope - 1.0) + 2.0);
}

bool isShelf (int kind) { return kind == LowShelf || kind == HighShelf; }

bool cookbook (int kind, double c, double s, double A, double rootA, double inverseA, double q, Coefficients& k)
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
            const double beta = shelfBeta (A, rootA, inverseA, s, q);
            k = { A * ((A + 1.0) - (A - 1.0) * c + beta), 2.0 * A * ((A - 1.0) - (A + 1.0) * c), A * ((A + 1.0) - (A - 1.0) * c - beta),
                  (A + 1.0) + (A - 1.0) * c + beta, -2.0 * ((A - 1.0) + (A + 1.0) * c), (A + 1.0) + (A - 1.0) * c - beta };
            return true;
        }
        case HighShelf:
        {
            const double beta = shelfBeta (A, rootA, inverseA, s, q);
            k = { A * ((A + 1.0) + (A - 1.0) * c + beta), -2.0 * A * ((A - 1.0) + (A + 1.0) * c), A * ((A + 1.0) + (A - 1.0) * c - beta),
                  (A + 1.0) - (A - 1.0) * c + beta, 2.0 * ((A - 1.0) - (A + 1.0) * c), (A + 1.0) - (A - 1.0) * c - beta };
            return true;
        }
        default: return false;
    }
}
} // namespace

void redesignSection (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate)
{
    if (f != section.frequency || sampleRate != section.sampleRate)
    {
        const double w0 = angleOf (f, sampleRate);
        redesignSectionAt (section, kind, f, q, gainDb, sampleRate, std::cos (w0), std::sin (w0));
    }
    else
        redesignSectionAt (section, kind, f, q, gainDb, sampleRate, section.cosW0, section.sinW0);
}

void redesignSectionAt (BiquadSection& section, int kind, double f, double q, double gainDb, double sampleRate, double cosW0, double sinW0)
{
    section.cosW0 = cosW0;
    section.sinW0 = sinW0;
    section.kind = kind;
    section.frequency = f;
    section.q = q;
    section.gainDb = gainDb;
    section.sampleRate = sampleRate;

    // A = 10^(gainDb / 40), exactly 1 at 0 dB. The shelves need sqrt(A) and 1/A as well: they take
    // sqrt(A) and 1/A each from its own exponential, so that the two run side by side instead of
    // a division waiting for the first, and A as sqrt(A) squared. The other kinds keep the power
    // function, which the dynamic equaliser's bells are matched against bit for bit.
    double A = 1.0, rootA = 1.0, inverseA = 1.0;
    if (gainDb != 0.0 && isShelf (kind))
    {
        const double halfLogA = gainDb * (2.302585092994045684 / 80.0);
        rootA = std::exp (halfLogA);
        inverseA = std::exp (-2.0 * halfLogA);
        A = rootA * rootA;
    }
    else if (gainDb != 0.0)
    {
        A = std::pow (10.0, gainDb / 40.0);
        inverseA = 1.0 / A;
    }
    Coefficients k;
    if (cookbook (kind, section.cosW0, section.sinW0, A, rootA, inverseA, q, k))
    {
        section.b0 = k.b0 / k.a0;
        section.b1 = k.b1 / k.a0;
        section.b2 = k.b2 / k.a0;
        section.a1 = k.a1 / k.a0;
        section.a2 = k.a2 / k.a0;
    }
}

void copyDesign (const BiquadSection& from, BiquadSection& to)
{
    const double z1 = to.z1, z2 = to.z2;
    to = from;
    to.z1 = z1;
    to.z2 = z2;
}

} // namespace veksuite
