#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

// Steady-state gain of a stereo processor for a sine. `frame (x, left, right)` builds the input
// frame from the sine sample x (amplitude `amplitude`) and processes it in place. After
// `settleSeconds` the outputs and x are correlated with e^(-jwn) under a Hann window of at least
// 12 periods and 0.2 s; the ratios are the complex gains of the two outputs relative to x.
struct SineGains
{
    std::complex<double> left, right;

    double leftDb() const { return 20.0 * std::log10 (std::abs (left)); }
    double rightDb() const { return 20.0 * std::log10 (std::abs (right)); }
};

template <typename Frame>
SineGains measureSine (Frame&& frame, double frequency, double sampleRate, float amplitude, double settleSeconds = 1.0)
{
    const double pi = 3.14159265358979323846;
    const int settle = static_cast<int> (settleSeconds * sampleRate);
    const int window = static_cast<int> (std::max (0.2 * sampleRate, 12.0 * sampleRate / frequency));
    std::complex<double> in = 0.0, outLeft = 0.0, outRight = 0.0;
    for (int n = 0; n < settle + window; ++n)
    {
        const float x = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * n / sampleRate));
        float left = 0.0f, right = 0.0f;
        frame (x, left, right);
        if (n < settle)
            continue;
        const int m = n - settle;
        const double hann = 0.5 - 0.5 * std::cos (2.0 * pi * m / window);
        const std::complex<double> probe = hann * std::polar (1.0, -2.0 * pi * frequency * n / sampleRate);
        in += static_cast<double> (x) * probe;
        outLeft += static_cast<double> (left) * probe;
        outRight += static_cast<double> (right) * probe;
    }
    return { outLeft / in, outRight / in };
}
