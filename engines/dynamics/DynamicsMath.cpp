#include "DynamicsMath.h"

#include <cmath>

namespace veksuite::detail
{

float GainLawTables::centreOf (int entry)
{
    return sameBits<float> (rangeStart + (std::uint32_t (entry) << 16) + (std::uint32_t (1) << 15));
}

GainLawTables::GainLawTables()
{
    for (int i = 0; i < logEntries; ++i)
    {
        // The logarithm is taken of the rounded reciprocal actually used, so that only the
        // polynomial carries an error.
        inverseCentre[i] = 1.0 / static_cast<double> (centreOf (i));
        log2Centre[i] = -std::log2 (inverseCentre[i]);
    }
    for (int i = 0; i < powerEntries; ++i)
        powerOfTwo[i] = std::exp2 (i / static_cast<double> (powerEntries));
}

const GainLawTables gainLawTables;

TanhTable::TanhTable()
{
    // With t = tanh(c), the derivatives of tanh at c are polynomials in t (each the previous one's
    // derivative times 1 - t^2); a_n is the n-th divided by n!.
    for (int k = 0; k < points; ++k)
    {
        const long double t = std::tanh (static_cast<long double> (k) / pointsPerUnit), t2 = t * t;
        const long double coefficients[6] = { t, 1 - t2, -t * (1 - t2), (-2 + 8 * t2 - 6 * t2 * t2) / 6,
                                              t * (16 - 40 * t2 + 24 * t2 * t2) / 24, (16 - 136 * t2 + 240 * t2 * t2 - 120 * t2 * t2 * t2) / 120 };
        double scale = 1.0;
        for (int n = 0; n < 6; ++n, scale /= pointsPerUnit)
            taylor[k][n] = static_cast<double> (coefficients[n]) * scale;
        taylor[k][6] = taylor[k][7] = 0.0;
    }
}

const TanhTable tanhTable;

} // namespace veksuite::detail
