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

#if defined(__SSE2__) || defined(_M_X64)
namespace
{
constexpr LaneConstant both (double value) { return { { value, value } }; }
} // namespace

// taylor[i] = 1 / (i + 2)!, the coefficients of (e^r - 1) / r after the leading 1.
const TanhPairConstants tanhPairConstants {
    both (20.0), both (32.0 * 1.4426950408889634), both (6755399441055744.0), // 1.5 * 2^52
    both (0.6931471805599453 / 32.0), both (1.0), { both (1.0 / 2), both (1.0 / 6), both (1.0 / 24), both (1.0 / 120) }
};
#endif

} // namespace veksuite::detail
