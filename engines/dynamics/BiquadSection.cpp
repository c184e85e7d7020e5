#include "BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Coefficients
{
    double b0, b1, b2, a0, a1, a2;
};

// Shelf slope S = q clamped to 0.25 .. 1, shelf term beta = 2 sqrt(A) (s / 2) sqrt((A + 1/A)(1/S - 1) + 2).
double shelfBeta (double A, double s, double q)
{
    const double slope = std::clamp (q, 0.25, 1.0);
    return 2.0 * std::sqrt (A) * (s / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
}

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
} // namespace

bool designSection (BiquadSection& section, int kind, double frequency, double q, double gainDb, double sampleRate)
{
    const double f = std::min (std::max (5.0, frequency), 0.45 * sampleRate);
    q = std::clamp (q, 0.2, 20.0);

    if (kind == section.kind && f == section.frequency && q == section.q && gainDb == section.gainDb && sampleRate == section.sampleRate)
        return false;

    if (f != section.frequency || sampleRate != section.sampleRate)
    {
        const double w0 = 2.0 * pi * f / sampleRate;
        section.cosW0 = std::cos (w0);
        section.sinW0 = std::sin (w0);
    }

    section.kind = kind;
    section.frequency = f;
    section.q = q;
    section.gainDb = gainDb;
    section.sampleRate = sampleRate;

    const double A = gainDb == 0.0 ? 1.0 : std::pow (10.0, gainDb / 40.0); // exact: 10^0 is 1
    Coefficients k;
    if (cookbook (kind, section.cosW0, section.sinW0, A, q, k))
    {
        section.b0 = k.b0 / k.a0;
        section.b1 = k.b1 / k.a0;
        section.b2 = k.b2 / k.a0;
        section.a1 = k.a1 / k.a0;
        section.a2 = k.a2 / k.a0;
    }
    return true;
}

void copyDesign (const BiquadSection& from, BiquadSection& to)
{
    const double z1 = to.z1, z2 = to.z2;
    to = from;
    to.z1 = z1;
    to.z2 = z2;
}

} // namespace veksuite
