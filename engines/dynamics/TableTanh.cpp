#include "TableTanh.h"

#include <cmath>

namespace veksuite::detail
{

TanhPairTable::TanhPairTable()
{
    for (int j = 0; j < points; ++j)
    {
        const long double exact = std::tanh (static_cast<long double> (j) / pointsPerUnit);
        pairs[j][0] = static_cast<double> (exact);
        pairs[j][1] = static_cast<double> (exact - pairs[j][0]);
    }
}

const TanhPairTable tanhPairTable;

} // namespace veksuite::detail
