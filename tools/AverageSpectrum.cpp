/*
 * Averages Hann-windowed power spectra over every channel and every half-overlapping 4096-frame
 * window, then reduces the bins to log-spaced points from 20 Hz to 20 kHz. spectrumPointFrequency
 * gives each point's centre and averageSpectrumDb uses it to choose each point's bins.
 */
#include "AverageSpectrum.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int fftOrder = 12;
constexpr int fftSize = 1 << fftOrder;
constexpr double lowest = 20.0, highest = 20000.0;
} // namespace

double spectrumPointFrequency (int point, int points)
{
    // A single point sits at 20 Hz; with points = 3 the centres are 20, about 632 and 20000 Hz.
    return lowest * std::pow (highest / lowest, points > 1 ? (double) point / (points - 1) : 0.0);
}

std::vector<float> averageSpectrumDb (const juce::AudioBuffer<float>& audio, double sampleRate, int points)
{
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // performFrequencyOnlyForwardTransform needs a buffer of twice the FFT size.
    std::vector<float> frame ((size_t) fftSize * 2);
    std::vector<double> power ((size_t) fftSize / 2 + 1, 0.0);
    int windows = 0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int start = 0; start + fftSize <= audio.getNumSamples(); start += fftSize / 2)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            std::copy_n (audio.getReadPointer (channel, start), fftSize, frame.begin());
            window.multiplyWithWindowingTable (frame.data(), fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data(), true);
            // A full-scale sine under a Hann window peaks at fftSize / 4.
            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += juce::square (frame[bin] / (fftSize / 4.0));
            ++windows;
        }

    // Every point stays at the -140 dB floor when the audio is shorter than one window.
    std::vector<float> spectrum ((size_t) points, -140.0f);
    if (windows == 0)
        return spectrum;
    const double binWidth = sampleRate / fftSize;
    // The square root of one point-to-point ratio puts band edges geometrically halfway between
    // neighbours; with 3 points the step is about 31.6, so bandRatio is about 5.62.
    const double bandRatio = std::sqrt (std::pow (highest / lowest, 1.0 / std::max (1, points - 1)));
    for (int point = 0; point < points; ++point)
    {
        const double centre = spectrumPointFrequency (point, points);
        // Bin 0 is skipped, and last is never below first, so each band holds at least one bin.
        const int first = juce::jlimit (1, (int) power.size() - 1, (int) std::floor (centre / bandRatio / binWidth));
        const int last = juce::jlimit (first, (int) power.size() - 1, (int) std::ceil (centre * bandRatio / binWidth));
        double sum = 0.0;
        for (int bin = first; bin <= last; ++bin)
            sum += power[(size_t) bin];
        // Dividing by the bin count and the window count gives a mean power; the 1e-20 keeps the
        // logarithm finite on silence.
        spectrum[(size_t) point] = (float) juce::jmax (-140.0, 10.0 * std::log10 (sum / (last - first + 1) / windows + 1.0e-20));
    }
    return spectrum;
}
