#include "OspreyLevel.h"

#include <cmath>

namespace veksuite::detail
{

OspreyMuTables::OspreyMuTables()
{
    for (int i = 0; i < exponents; ++i)
        ofExponent[i] = static_cast<double> (std::exp2 (-static_cast<long double> (power) * (i + lowestExponent)));
    // The centre actually used is 1 / inverseCentre (formed here as the logarithms' table forms
    // it, not read from that table, which may not be built yet), so its power is inverseCentre^c.
    for (int i = 0; i < GainLawTables::logEntries; ++i)
    {
        const double inverseCentre = 1.0 / static_cast<double> (GainLawTables::centreOf (i));
        ofEntry[i] = static_cast<double> (std::pow (static_cast<long double> (inverseCentre), static_cast<long double> (power)));
    }
}

const OspreyMuTables ospreyMuTables;

} // namespace veksuite::detail
