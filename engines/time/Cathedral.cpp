#include "TimeEngine.h"

#include <cmath>

// Cathedral: eight parallel damped combs whose delays the 0.19 Hz LFO moves (each line at its own
// phase offset), summed undamped into two channels and diffused by two all-passes per channel.
namespace veksuite
{

namespace
{
constexpr float combInputGain = 0.22f, combOutputGain = 0.35f;
} // namespace

StereoPair TimeEngine::cathedral (StereoPair x, const ReverbSettings& s, const float*)
{
    designChamber (8, 41.0, 7.91, s);

    // sin (2 pi (0.137 k + phase)) by angle addition from the LFO angle's sine and cosine.
    const auto lfo = lfoRotor.follow (lfoPhase, lfoStep);
    const double sinPhase = lfo.sin, cosPhase = lfo.cos;
    const double depth = msToSamples (0.7 * s.modulation, sampleRate);

    // Line by line in separate passes, so that the arithmetic runs on all eight lines at once.
    std::array<double, tankLineCount> delay;
    for (std::size_t k = 0; k < delay.size(); ++k)
        delay[k] = loopDelay[k] + (sinPhase * modulationCos[k] + cosPhase * modulationSin[k]) * depth;
    std::array<float, tankLineCount> r, feed;
    for (std::size_t k = 0; k < r.size(); ++k)
        r[k] = tankLines[k].read (delay[k]);
    for (std::size_t k = 0; k < feed.size(); ++k)
        feed[k] = damp (tankStates[k], r[k], s.dampingCoefficient) * loopGain[k] + combInputGain * (k % 2 == 0 ? x.left : x.right);
    for (std::size_t k = 0; k < feed.size(); ++k)
        tankLines[k].write (feed[k]);

    float sums[2] = { 0.0f, 0.0f };
    for (std::size_t k = 0; k < r.size(); ++k)
        sums[k % 2] += combOutputGain * r[k];

    // Short lines 0 and 1 diffuse the left sum, 2 and 3 the right (12.7 and 4.3 ms, 14.7 and 5.3 ms).
    const auto diffused = [this] (float v, std::size_t firstLine) {
        const float inner = shortLines[firstLine].allPass (v, shortTap[firstLine], 0.65f);
        return shortLines[firstLine + 1].allPass (inner, shortTap[firstLine + 1], 0.55f);
    };
    return { diffused (sums[0], 0), diffused (sums[1], 2) };
}

} // namespace veksuite
