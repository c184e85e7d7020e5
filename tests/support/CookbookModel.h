#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

// The equaliser section designs (Audio EQ Cookbook) evaluated directly from their formulas in
// double precision, written apart from the engine: the response H(e^jw) a designed chain must
// have. Frequencies are kept within 5 Hz .. 0.45 fs, Q within 0.2 .. 20 and a shelf's slope
// within 0.25 .. 1, as the designs define.
namespace cookbook
{

enum Kind
{
    lowPass,
    highPass,
    bandPass,
    peak,
    lowShelf,
    highShelf
};

// A section's coefficients, not yet divided by a[0].
struct Coefficients
{
    double b[3] = { 1, 0, 0 }, a[3] = { 1, 0, 0 };
};

inline Coefficients design (Kind kind, double centreHz, double q, double gainDb, double sampleRate)
{
    const double pi = 3.14159265358979323846;
    const double f = std::min (std::max (centreHz, 5.0), 0.45 * sampleRate);
    q = std::min (std::max (q, 0.2), 20.0);
    const double w = 2.0 * pi * f / sampleRate, cw = std::cos (w), sw = std::sin (w);
    const double A = std::pow (10.0, gainDb / 40.0), alpha = sw / (2.0 * q);
    const double slope = std::min (std::max (q, 0.25), 1.0);
    const double beta = 2.0 * std::sqrt (A) * (sw / 2.0) * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);

    Coefficients c;
    auto set = [&] (double b0, double b1, double b2, double a0, double a1, double a2) {
        c.b[0] = b0, c.b[1] = b1, c.b[2] = b2, c.a[0] = a0, c.a[1] = a1, c.a[2] = a2;
    };
    switch (kind)
    {
        case lowPass: set ((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha); break;
        case highPass: set ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha); break;
        case bandPass: set (alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha); break;
        case peak: set (1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A); break;
        case lowShelf:
            set (A * ((A + 1) - (A - 1) * cw + beta), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - beta),
                 (A + 1) + (A - 1) * cw + beta, -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - beta);
            break;
        case highShelf:
            set (A * ((A + 1) + (A - 1) * cw + beta), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - beta),
                 (A + 1) - (A - 1) * cw + beta, 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - beta);
            break;
    }
    return c;
}

inline std::complex<double> response (Kind kind, double centreHz, double q, double gainDb, double sampleRate, double probeHz)
{
    const double pi = 3.14159265358979323846;
    const auto c = design (kind, centreHz, q, gainDb, sampleRate);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * probeHz / sampleRate);
    return (c.b[0] + c.b[1] * z1 + c.b[2] * z1 * z1) / (c.a[0] + c.a[1] * z1 + c.a[2] * z1 * z1);
}

} // namespace cookbook
