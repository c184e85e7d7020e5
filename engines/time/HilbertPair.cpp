/*
 * Builds the windowed Hilbert kernel once in prepare(), then each process() call stores both
 * channels' samples and returns each one delayed 64 samples with its quadrature copy.
 */
#include "HilbertPair.h"

#include <cmath>

namespace veksuite
{

std::array<float, HilbertPair::taps> HilbertPair::design()
{
    constexpr double pi = 3.14159265358979323846;
    std::array<float, taps> h {};
    for (int j = 0; j < taps; ++j)
    {
        const int i = j - centre;
        // Even offsets, the centre included, keep the zero of the value-initialised array.
        if (i % 2 == 0)
            continue;
        // A Blackman window over 128 intervals: 0 at j = 0 and j = 128, 1 at the centre.
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * j / 128.0) + 0.08 * std::cos (4.0 * pi * j / 128.0);
        h[(std::size_t) j] = static_cast<float> (2.0 / (pi * i) * window);
    }
    return h;
}

void HilbertPair::prepare()
{
    const auto h = design();
    // m = 0 takes h[127] and m = 63 takes h[1], in the order of the window's ascending positions w
    // + 3 to w + 129.
    for (int m = 0; m < oddTaps; ++m)
        kernel[(std::size_t) m] = h[(std::size_t) (taps - 2 - 2 * m)];
    clear();
}

void HilbertPair::clear()
{
    for (auto& channel : history)
        for (auto& bank : channel)
            bank.fill (0.0f);
    writeIndex = 0;
}

void HilbertPair::process (const float (&input)[2], float (&re)[2], float (&im)[2])
{
    // x[n - j] sits at position writeIndex + 130 - j. The odd j = 127, 125, ..., 1 are the
    // positions writeIndex + 3, + 5, ..., + 129 of the other parity; x[n - 64] is at + 66.
    const int w = writeIndex;
    constexpr int lanes = 8;
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = history[(std::size_t) c];
        auto& own = channel[(std::size_t) (w % 2)];
        own[(std::size_t) (w / 2)] = input[c];
        // The second copy, 65 bank slots on, lets the 64-sample read run past the ring's end
        // without wrapping.
        own[(std::size_t) (w / 2 + ring / 2)] = input[c];

        // The sum runs in eight interleaved partial sums so that it vectorises.
        const float* window = channel[(std::size_t) ((w + 1) % 2)].data() + (w + 3) / 2;
        float partial[lanes] = {};
        for (int m = 0; m < oddTaps; m += lanes)
            for (int lane = 0; lane < lanes; ++lane)
                partial[lane] += kernel[(std::size_t) (m + lane)] * window[m + lane];
        float sum = 0.0f;
        for (float p : partial)
            sum += p;

        // Position w + 66, of the same parity as w, holds x[n - 64].
        re[c] = own[(std::size_t) ((w + ring - centre) / 2)];
        im[c] = sum;
    }
    writeIndex = w + 1 == ring ? 0 : w + 1;
}

} // namespace veksuite
