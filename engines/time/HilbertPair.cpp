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
        if (i % 2 == 0)
            continue;
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * j / 128.0) + 0.08 * std::cos (4.0 * pi * j / 128.0);
        h[(std::size_t) j] = static_cast<float> (2.0 / (pi * i) * window);
    }
    return h;
}

void HilbertPair::prepare()
{
    const auto h = design();
    for (int k = 0; k < kernelLength; ++k)
        kernel[(std::size_t) k] = h[(std::size_t) (taps - 1 - k)];
    clear();
}

void HilbertPair::clear()
{
    for (auto& channel : history)
        channel.fill (0.0f);
    writeIndex = 0;
}

void HilbertPair::process (const float (&input)[2], float (&re)[2], float (&im)[2])
{
    // The sum runs in eight interleaved partial sums so that it vectorises; every product of a
    // zero coefficient adds nothing.
    constexpr int lanes = 8;
    for (int c = 0; c < 2; ++c)
    {
        auto& line = history[(std::size_t) c];
        line[(std::size_t) writeIndex] = input[c];
        line[(std::size_t) (writeIndex + taps)] = input[c];

        // x[n - j] sits at writeIndex + 129 - j: the window from writeIndex + 1 holds j = 128 down to 1.
        const float* window = line.data() + writeIndex + 1;
        float partial[lanes] = {};
        for (int k = 0; k < kernelLength; k += lanes)
            for (int lane = 0; lane < lanes; ++lane)
                partial[lane] += kernel[(std::size_t) (k + lane)] * window[k + lane];
        float sum = 0.0f;
        for (float p : partial)
            sum += p;

        re[c] = line[(std::size_t) (writeIndex + taps - centre)];
        im[c] = sum;
    }
    writeIndex = writeIndex + 1 == taps ? 0 : writeIndex + 1;
}

} // namespace veksuite
