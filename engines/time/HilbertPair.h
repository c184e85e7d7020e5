#pragma once

#include <array>

// A 129-tap Hilbert transformer (the ideal one under a Blackman window) for a stereo pair that
// shares one history position. For each channel it gives the input delayed by 64 samples (the real
// part) and the 90-degree-shifted copy with the same delay (the imaginary part).
namespace veksuite
{

class HilbertPair
{
public:
    static constexpr int taps = 129;
    static constexpr int centre = 64;

    // h[j] for j = 0..128: 0 at even offsets j - 64, else 2 / (pi (j - 64)) times the window.
    static std::array<float, taps> design();

    // Builds the coefficients and clears both histories.
    void prepare();
    void clear();

    // Writes one frame and returns the real and imaginary parts of both channels.
    void process (const float (&input)[2], float (&re)[2], float (&im)[2]);

private:
    // Each input is stored twice, at the write index and 129 past it, so the 128 samples the
    // filter reads always lie contiguous in memory; the kernel holds the coefficients reversed
    // (kernel[k] = h[128 - k]; h[0] is 0 and is left out).
    static constexpr int kernelLength = taps - 1;
    alignas (32) std::array<float, kernelLength> kernel {};
    alignas (32) std::array<std::array<float, 2 * taps>, 2> history {};
    int writeIndex = 0;
};

} // namespace veksuite
