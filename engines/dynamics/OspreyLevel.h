#pragma once

#include "DynamicsMath.h"

#include <algorithm>

// Osprey's detector from its mean square e, both quantities of the gain law from one reduction
// of e: the level 10 log10 e in dB and the power e^(-c) with c = 10 / (18 ln 10). Since the mu of
// an overshoot o = 10 log10 e - threshold is exp(-o / 18) = exp(threshold / 18) e^(-c) wherever
// o > 0, mu needs no exponential after the logarithm: the power comes from the same table entry
// and offset r, in parallel with the level.
namespace veksuite
{

struct OspreyDetector
{
    double levelDb;  // 10 log10 e
    double muPower;  // e^(-c), within 2e-11 relative
};

namespace detail
{
// (z / centre)^(-c) = (1 + r)^(-c) is the short series below; the table holds the rest of
// e^(-c) = 2^(-c exponent) centre^(-c), per exponent and per entry of the logarithms' table.
struct OspreyMuTables
{
    static constexpr double power = 10.0 / (18.0 * 2.3025850929940457); // c = 10 / (18 ln 10)
    // The mean square lies in [1e-24, 1e4], exponents -80 to 14 of the reduction.
    static constexpr int lowestExponent = -88, exponents = 104;
    OspreyMuTables();
    double ofExponent[exponents], ofEntry[GainLawTables::logEntries];
};
extern const OspreyMuTables ospreyMuTables;
} // namespace detail

// For a mean square in [1e-24, 1e4].
inline OspreyDetector ospreyDetector (float meanSquare)
{
    using Tables = detail::OspreyMuTables;
    const auto [exponent, entry, r] = detail::reducedForLog (meanSquare);

    // log2(1 + r) to r^4 as logOfNormal takes it, in dB of power (10 log10 2 per octave).
    constexpr double unit = 3.0102999566398120, c = 1.4426950408889634 * unit;
    const double base = (static_cast<double> (exponent) + detail::gainLawTables.log2Centre[entry]) * unit;
    const double level = (base + r * (c + r * (-c / 2))) + (r * r) * r * (c / 3 + r * (-c / 4));

    // (1 + r)^(-c) by its binomial series to r^3 (truncation below 2e-11).
    constexpr double a1 = -Tables::power, a2 = a1 * (a1 - 1.0) / 2.0, a3 = a2 * (a1 - 2.0) / 3.0;
    const double scale = detail::ospreyMuTables.ofExponent[exponent - Tables::lowestExponent] * detail::ospreyMuTables.ofEntry[entry];
    const double series = (1.0 + r * a1) + (r * r) * (a2 + r * a3);
    return { level, scale * series };
}

// exp(threshold / 18), the factor that turns the detector's power into mu.
inline double ospreyThresholdFactor (float threshold)
{
    return detail::exp2OfFinite (threshold, 1.4426950408889634 / 18.0);
}

// mu = exp(-max(o, 0) / 18), within 2e-11 relative: 1 wherever the overshoot is not positive.
inline double ospreyMu (const OspreyDetector& detector, double thresholdFactor)
{
    return std::min (detector.muPower * thresholdFactor, 1.0);
}

// e^z for |z| <= 1/200 by its Taylor series to z^3 (truncation below 3e-11 relative): the share
// of one follower step in the gain.
inline double ospreySmallExp (double z)
{
    return (1.0 + z) + (z * z) * (0.5 + z * (1.0 / 6.0));
}

} // namespace veksuite
