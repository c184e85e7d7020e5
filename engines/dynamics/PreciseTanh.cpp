#include "PreciseTanh.h"

#include <cmath>

namespace veksuite::detail
{

TanhPointTable::TanhPointTable()
{
    // Points of opposite sign get exactly opposite values, so the curve is odd to the bit.
    const int middle = points / 2;
    for (int j = 0; j <= middle; ++j)
    {
        const auto value = static_cast<double> (std::tanh (static_cast<long double> (j) / pointsPerUnit));
        tanhAt[middle + j] = value;
        tanhAt[middle - j] = -value;
    }
}

const TanhPointTable tanhPointTable;

} // namespace veksuite::detail
