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
    // Only the 64 taps at odd offsets are not zero, and they all read samples of one parity of
    // position. So each channel's history is a ring of 130 positions (at least the 129 the filter
    // spans, even so that parities line up), every sample stored twice (at its position and 130
    // past it) and the positions split by parity into two banks: the 64 samples a frame needs then
    // lie contiguous in one bank. The kernel holds h[127], h[125], ..., h[1] in that order.
    static constexpr int ring = 130;
    static constexpr int oddTaps = 64;
    alignas (32) std::array<float, oddTaps> kernel {};
    alignas (32) std::array<std::array<std::array<float, ring>, 2>, 2> history {}; // [channel][parity][position / 2]
    int writeIndex = 0;
};

} // namespace veksuite
