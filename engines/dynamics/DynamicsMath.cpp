#include "DynamicsMath.h"

#include <cmath>

namespace veksuite::detail
{

GainLawTables::GainLawTables()
{
    for (int i = 0; i < 32; ++i)
    {
        // The logarithm is taken of the rounded reciprocal actually used, so that only the
        // polynomial carries an error.
        const double centre = doubleOf (rangeStart + (std::uint64_t (i) << 47) + (std::uint64_t (1) << 46));
        inverseCentre[i] = 1.0 / centre;
        log2Centre[i] = -std::log2 (inverseCentre[i]);
        powerOfTwo[i] = std::exp2 (i / 32.0);
    }
}

const GainLawTables gainLawTables;

} // namespace veksuite::detail
