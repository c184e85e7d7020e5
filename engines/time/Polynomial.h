#pragma once

#include <array>
#include <cstddef>

// Evaluates a polynomial by Horner's rule: coefficients from the highest power down to the constant.
namespace veksuite
{

template <std::size_t N>
inline double horner (const std::array<double, N>& coefficients, double x)
{
    double sum = coefficients[0];
    for (std::size_t k = 1; k < N; ++k)
        sum = coefficients[k] + x * sum;
    return sum;
}

} // namespace veksuite
