#include "TableTanh.h"

#include <cmath>

namespace veksuite::detail
{

TanhPairTable::TanhPairTable()
{
    // Points of opposite sign get exactly opposite pairs, so the curve is odd to the bit.
    const int middle = points / 2;
    for (int j = 0; j <= middle; ++j)
    {
        const long double exact = std::tanh (static_cast<long double> (j) / pointsPerUnit);
        const double high = static_cast<double> (exact), low = static_cast<double> (exact - high);
        pairs[middle + j][0] = high;
        pairs[middle + j][1] = low;
        pairs[middle - j][0] = -high;
        pairs[middle - j][1] = -low;
    }
}

const TanhPairTable tanhPairTable;

} // namespace veksuite::detail
