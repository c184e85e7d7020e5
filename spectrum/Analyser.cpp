/*
 * Turns the stereo frames in the processor's ring into a decibel spectrum per bin. update is the
 * single reader: it consumes whole, non-overlapping fftSize blocks, and each analysed block lifts
 * the held spectrum while older peaks fall.
 */
#include "Analyser.h"

#include <algorithm>
#include <cmath>

namespace vekspectrum
{

Analyser::Analyser()
{
    spectrumDb.fill (-100.0f);
    // A symmetric Hann window; both end samples are zero.
    for (int n = 0; n < fftSize; ++n)
        window[(size_t) n] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) n / (float) (fftSize - 1));
}

int Analyser::update (const SpectrumRing& ring)
{
    int analysed = 0;
    // At most eight blocks per call bound the work when a backlog has built up.
    for (; analysed < 8; ++analysed)
    {
        const auto read = ring.readCount->load (std::memory_order_relaxed);
        // The unsigned difference stays correct across counter wrap-around; fewer than fftSize
        // unread frames means waiting.
        if (ring.writeCount->load (std::memory_order_acquire) - read <= (std::uint32_t) (fftSize - 1))
            break;
        for (int n = 0; n < fftSize; ++n)
        {
            const auto& frame = ring.frames[(read + (std::uint32_t) n) % ringFrames];
            blockLeft[(size_t) n] = frame[0];
            blockRight[(size_t) n] = frame[1];
        }
        // readCount is stored only after the copy, so the slots are given back once read.
        ring.readCount->store (read + fftSize, std::memory_order_release);
        analyse (blockLeft.data(), blockRight.data());
    }

    if (analysed == 0)
        for (auto& level : spectrumDb)
            level = std::max (level - 1.5f, -100.0f);
    return analysed;
}

void Analyser::powerOf (const float* left, const float* right, float* binPower)
{
    // Both real channels in one complex transform, z = left + i right; their spectra separate as
    // |L(k)|^2 + |R(k)|^2 = (|Z(k)|^2 + |Z(N - k)|^2) / 2.
    for (int n = 0; n < fftSize; ++n)
        timeDomain[(size_t) n] = { window[(size_t) n] * left[n], window[(size_t) n] * right[n] };
    fft.perform (timeDomain.data(), frequencyDomain.data(), false);

    constexpr float scale = 1.0f / 524288.0f; // 2^-19
    for (int k = 0; k < binCount; ++k)
    {
        // For k = 0 the mirror is bin 0 itself.
        const auto z = frequencyDomain[(size_t) k], mirror = frequencyDomain[(size_t) ((fftSize - k) % fftSize)];
        binPower[k] = 0.5f * (std::norm (z) + std::norm (mirror)) * scale;
    }
}

void Analyser::analyse (const float* left, const float* right)
{
    powerOf (left, right, power.data());
    for (int k = 0; k < binCount; ++k)
    {
        // Power is floored at 1e-10, which is -100 dB, and each block lets a bin fall at most 4
        // dB.
        const float level = 10.0f * std::log10 (std::max (power[(size_t) k], 1e-10f));
        spectrumDb[(size_t) k] = std::max (spectrumDb[(size_t) k] - 4.0f, level);
    }
}

} // namespace vekspectrum
