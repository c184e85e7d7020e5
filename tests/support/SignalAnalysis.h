#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Measurements on rendered audio, written apart from the engines: Hann-windowed DFTs at a
// frequency, a power spectrum, frequency from the phase advance of a DFT between two windows,
// and a peak-amplitude envelope.
namespace analysis
{

constexpr double pi = 3.14159265358979323846;

inline double hann (std::size_t n, std::size_t length)
{
    return 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (n) / static_cast<double> (length));
}

// Windowed DFT of x[start .. start + length) at a frequency; a full-scale sine of that frequency
// gives magnitude 1.
inline std::complex<double> dftAt (const std::vector<float>& x, std::size_t start, std::size_t length, double frequency, double rate)
{
    std::complex<double> sum = 0.0;
    const double w = 2.0 * pi * frequency / rate;
    for (std::size_t n = 0; n < length; ++n)
        sum += hann (n, length) * static_cast<double> (x[start + n]) * std::polar (1.0, -w * static_cast<double> (n));
    return sum * (4.0 / static_cast<double> (length));
}

// The frequency near a guess (within +-rate / (2 length)), from the phase the component advances
// between two adjacent windows of length samples starting at start.
inline double frequencyNear (const std::vector<float>& x, std::size_t start, std::size_t length, double guess, double rate)
{
    const auto first = dftAt (x, start, length, guess, rate);
    const auto second = dftAt (x, start + length, length, guess, rate);
    // The component turns by 2 pi f length / rate from one window to the next; what it turns
    // beyond the guess's own advance, wrapped to +-pi, gives the offset from the guess.
    const double guessAdvance = 2.0 * pi * guess * static_cast<double> (length) / rate;
    const double advance = std::remainder (std::arg (second / first) - guessAdvance, 2.0 * pi);
    return guess + advance * rate / (2.0 * pi * static_cast<double> (length));
}

inline double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}

// Magnitudes of bins 0 .. length / 2 of a Hann-windowed radix-2 FFT (length a power of two);
// a full-scale sine on a bin gives 1.
inline std::vector<double> magnitudeSpectrum (const std::vector<float>& x, std::size_t start, std::size_t length)
{
    std::vector<std::complex<double>> a (length);
    for (std::size_t n = 0; n < length; ++n)
        a[n] = hann (n, length) * static_cast<double> (x[start + n]);
    for (std::size_t i = 1, j = 0; i < length; ++i)
    {
        std::size_t bit = length >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (std::size_t size = 2; size <= length; size <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / static_cast<double> (size));
        for (std::size_t begin = 0; begin < length; begin += size)
        {
            std::complex<double> twiddle = 1.0;
            for (std::size_t k = 0; k < size / 2; ++k, twiddle *= step)
            {
                const auto odd = a[begin + k + size / 2] * twiddle;
                a[begin + k + size / 2] = a[begin + k] - odd;
                a[begin + k] += odd;
            }
        }
    }
    std::vector<double> magnitudes (length / 2 + 1);
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::abs (a[k]) * 4.0 / static_cast<double> (length);
    return magnitudes;
}

// The frequency of the strongest component within a factor 1.4 of a guess: the peak bin of a
// 32768-point spectrum, refined by the phase advance over two 16384-sample windows.
// Reads x[start .. start + 32768).
inline double measureFrequency (const std::vector<float>& x, std::size_t start, double guess, double rate)
{
    constexpr std::size_t length = 32768;
    const auto spectrum = magnitudeSpectrum (x, start, length);
    const double binWidth = rate / static_cast<double> (length);
    const auto first = static_cast<std::size_t> (guess / 1.4 / binWidth);
    const auto last = std::min (spectrum.size() - 1, static_cast<std::size_t> (guess * 1.4 / binWidth));
    std::size_t peak = first;
    for (std::size_t k = first; k <= last; ++k)
        if (spectrum[k] > spectrum[peak])
            peak = k;
    return frequencyNear (x, start, length / 2, static_cast<double> (peak) * binWidth, rate);
}

// Largest |x| in each window of `window` samples.
inline std::vector<double> peakEnvelope (const std::vector<float>& x, std::size_t window)
{
    std::vector<double> peaks;
    for (std::size_t start = 0; start + window <= x.size(); start += window)
    {
        double peak = 0.0;
        for (std::size_t n = start; n < start + window; ++n)
            peak = std::max (peak, std::abs (static_cast<double> (x[n])));
        peaks.push_back (peak);
    }
    return peaks;
}

} // namespace analysis
