#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>

// The spectrum analyser behind the equalisers' display: drains the Processor's ring of output
// frames in blocks of 2048, and keeps a peak-holding level per FFT bin in dB.
namespace vekspectrum
{

constexpr int fftSize = 2048;
constexpr int binCount = fftSize / 2;
constexpr int ringFrames = 16384;

// The producer's side of the ring, as the Processor publishes it.
struct SpectrumRing
{
    const std::array<float, 2>* frames; // ringFrames entries
    std::atomic<std::uint32_t>* writeCount;
    std::atomic<std::uint32_t>* readCount;
};

class Analyser
{
public:
    Analyser();

    // Analyses up to eight waiting blocks; when none was waiting, lets every level fall 1.5 dB.
    // Returns the number of blocks analysed.
    int update (const SpectrumRing& ring);

    // The summed power of both channels per bin for one block: Hann-windowed 2048-point
    // transforms scaled by 2^-19, so a full-scale sine in both channels reads about 0 dB.
    void powerOf (const float* left, const float* right, float* power);

    const std::array<float, binCount>& levels() const { return spectrumDb; }

private:
    void analyse (const float* left, const float* right);

    std::array<float, binCount> spectrumDb;
    std::array<float, fftSize> window;
    std::array<float, fftSize> blockLeft, blockRight;
    std::array<float, binCount> power;
    std::array<juce::dsp::Complex<float>, fftSize> timeDomain, frequencyDomain;
    juce::dsp::FFT fft { 11 };
};

} // namespace vekspectrum
