#pragma once

// Osprey's release coefficient 1 - exp(-1 / (T fs 0.001)), in double and stored as a float, as
// followerCoefficient computes it through the library's expm1. The release time T is at least
// Recovery's minimum of 60 ms and the rate at least 8 kHz, so the argument x = -1 / (T fs 0.001)
// lies in [-1/480, 0): there expm1 is its Taylor series, and five terms leave a truncation below
// x^6 / 720, under 1e-19 of the result.
namespace veksuite
{

constexpr double ospreyShortestRelease = 60.0; // ms
constexpr double ospreyLowestRate = 8000.0;    // Hz

// The coefficient before its rounding to float, for a caller that goes on in double.
inline double ospreyReleaseCoefficientInDouble (float timeMs, double sampleRate)
{
    const double x = -1.0 / (static_cast<double> (timeMs) * sampleRate * 0.001);
    // -expm1(x) = -x (1 + x/2 + x^2/6 + x^3/24 + x^4/120), in Estrin's scheme.
    const double x2 = x * x;
    const double series = (1.0 + x * 0.5) + x2 * ((1.0 / 6.0 + x * (1.0 / 24.0)) + x2 * (1.0 / 120.0));
    return -x * series;
}

inline float ospreyReleaseCoefficient (float timeMs, double sampleRate)
{
    return static_cast<float> (ospreyReleaseCoefficientInDouble (timeMs, sampleRate));
}

} // namespace veksuite
