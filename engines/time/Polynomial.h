#pragma once

#include <array>
#include <cstddef>

// Evaluates a polynomial, its coefficients given from the highest power down to the constant,
// for a double or for a pair of lanes (any T built from a double, with + and *).
namespace veksuite
{

// Horner's rule: one multiply and one add per coefficient, all in one dependent chain.
template <typename T, std::size_t N>
inline T horner (const std::array<double, N>& coefficients, T x)
{
    T sum = T (coefficients[0]);
    for (std::size_t k = 1; k < N; ++k)
        sum = T (coefficients[k]) + x * sum;
    return sum;
}

namespace detail
{
// The largest power of two below count (count >= 2), and its base-two logarithm.
constexpr std::size_t lowerHalf (std::size_t count)
{
    std::size_t half = 1;
    while (half * 2 < count)
        half *= 2;
    return half;
}

constexpr std::size_t log2Of (std::size_t power)
{
    return power > 1 ? 1 + log2Of (power / 2) : 0;
}

// The terms of powers First to First + Count - 1, divided by x^First: the lower half (a power
// of two of terms) plus x^half times the rest. squares holds x, x^2, x^4, ...
template <std::size_t First, std::size_t Count, typename T, std::size_t N, std::size_t S>
inline T estrinTerms (const std::array<double, N>& coefficients, const std::array<T, S>& squares)
{
    if constexpr (Count == 1)
    {
        return T (coefficients[N - 1 - First]);
    }
    else
    {
        constexpr std::size_t half = lowerHalf (Count);
        static_assert (log2Of (half) < S, "too few squares for the polynomial's degree");
        return estrinTerms<First, half> (coefficients, squares)
             + squares[log2Of (half)] * estrinTerms<First + half, Count - half> (coefficients, squares);
    }
}
} // namespace detail

// Estrin's scheme: the same polynomial with neighbouring terms paired as c + x c', pairs of
// pairs joined by x^2, and so on, so that the chain of dependent operations grows with the
// logarithm of the degree instead of the degree (for a polynomial of 2 to 17 terms). The
// constant term is added last, c0 + x (c1 + ...), as Horner's rule does, which keeps the result
// as close to the exact value as Horner's.
template <typename T, std::size_t N>
inline T estrin (const std::array<double, N>& coefficients, T x)
{
    const T x2 = x * x;
    const T x4 = x2 * x2;
    const std::array<T, 4> squares { x, x2, x4, x4 * x4 };
    return T (coefficients[N - 1]) + x * detail::estrinTerms<1, N - 1> (coefficients, squares);
}

enum class Evaluation
{
    horner,
    estrin
};

template <Evaluation Scheme, typename T, std::size_t N>
inline T polynomial (const std::array<double, N>& coefficients, T x)
{
    if constexpr (Scheme == Evaluation::estrin)
        return estrin (coefficients, x);
    else
        return horner (coefficients, x);
}

} // namespace veksuite
