/*
 * Builds the default cabinet response and prepares Boxwood: prepare clears the convolver and both
 * filter states, sizes the 100 ms room buffer, and turns the 23, 31 and 47 ms reflection times
 * into whole-plus-fraction reads at the new rate.
 */
#include "Boxwood.h"

#include <cmath>

namespace veksuite
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

} // namespace

std::vector<float> defaultCabinetResponse (double sampleRate)
{
    std::vector<float> h (256);
    double absoluteSum = 0.0;
    for (int i = 0; i < 256; ++i)
    {
        const auto t = static_cast<float> (i / sampleRate);
        const double tone = std::sin (twoPi * 2400.0 * t) + 0.35 * std::sin (twoPi * 420.0 * t);
        h[(std::size_t) i] = static_cast<float> (tone * std::exp (-1800.0f * t));
        absoluteSum += std::abs (h[(std::size_t) i]);
    }
    // Guards the division; afterwards the absolute taps sum to 1 / 0.45, about 2.22.
    if (absoluteSum > 0.0)
        for (auto& tap : h)
            tap = static_cast<float> (tap / (0.45 * absoluteSum));
    return h;
}

void Boxwood::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    convolver.clear();
    lowCutState = {};
    highCutState = {};
    room.resize ((int) (0.1 * sampleRate) + 4);
    const auto rate = static_cast<float> (sampleRate);
    const auto reflection = [] (float delay) {
        const double whole = std::ceil ((double) delay);
        // Example at 44100 Hz: 31 ms is 1367.1 samples, so whole is 1368 and fraction about 0.9.
        return Reflection { (int) whole, whole - delay };
    };
    firstReflection = { reflection (0.023f * rate), reflection (0.031f * rate) };
    secondReflection = reflection (0.047f * rate);
}

} // namespace veksuite
