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

    // sin (2 pi (0.137 k + phase)) by angle addition: one sine and one cosine per frame.
    const double angle = 2.0 * timePi * lfoPhase;
    const double sinPhase = std::sin (angle), cosPhase = std::cos (angle);
    const double depth = msToSamples (0.7 * s.modulation, sampleRate);

    float sums[2] = { 0.0f, 0.0f };
    for (int k = 0; k < tankLineCount; ++k)
    {
        const auto line = (std::size_t) k;
        const double wobble = sinPhase * modulationCos[line] + cosPhase * modulationSin[line];
        const float r = tankLines[line].read (loopDelay[line] + wobble * depth);
        const float o = damp (tankStates[line], r, s.dampingCoefficient);
        tankLines[line].write (o * loopGain[line] + combInputGain * (k % 2 == 0 ? x.left : x.right));
        sums[k % 2] += combOutputGain * r;
    }

    const auto diffused = [this] (float v, int firstLine, double longMs, double shortMs) {
        const float inner = shortLines[(std::size_t) firstLine].allPass (v, msToSamples (longMs, sampleRate), 0.65f);
        return shortLines[(std::size_t) firstLine + 1].allPass (inner, msToSamples (shortMs, sampleRate), 0.55f);
    };
    return { diffused (sums[0], 0, 12.7, 4.3), diffused (sums[1], 2, 14.7, 5.3) };
}

} // namespace veksuite
