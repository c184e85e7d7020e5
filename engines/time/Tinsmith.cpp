#include "TimeEngine.h"

#include <cmath>

// Tinsmith: a plate of two cross-coupled halves. Each half takes the other's damped, gently
// modulated tank output plus its diffused input, passes it through an all-pass and stores it in
// its own tank line; each output adds a tap of the other half's line.
namespace veksuite
{

StereoPair TimeEngine::tinsmith (StereoPair input, const ReverbSettings& s, const float*)
{
    const float g = s.diffusion;
    const auto ms = [this] (double milliseconds) { return msToSamples (milliseconds, sampleRate); };
    const StereoPair diffused { shortLines[1].allPass (shortLines[0].allPass (input.left, ms (4.7), g), ms (9.3), g),
                                shortLines[3].allPass (shortLines[2].allPass (input.right, ms (6.0), g), ms (11.4), g) };

    // The second line's modulation runs a quarter cycle ahead: sin (angle + pi / 2) = cos (angle).
    const double depth = 0.6 * s.modulation;
    const double angle = 2.0 * timePi * lfoPhase;
    const float t0 = tankLines[0].read (ms (79.0 + depth * std::sin (angle)));
    const float t1 = tankLines[1].read (ms (93.0 + depth * std::cos (angle)));
    const float q[2] = { damp (tankStates[0], t0, s.dampingCoefficient), damp (tankStates[1], t1, s.dampingCoefficient) };

    // Each half's gain covers its tank line and 29 ms of all-pass.
    if (loopsOutdated (s.decay, 1.0f))
    {
        loopGain[0] = static_cast<float> (decayGain (0.079 * sampleRate + 0.029 * sampleRate, s.decay, sampleRate));
        loopGain[1] = static_cast<float> (decayGain (0.093 * sampleRate + 0.029 * sampleRate, s.decay, sampleRate));
    }

    const float in[2] = { diffused.left, diffused.right };
    const double allPassMs[2] = { 23.0, 29.0 }, tapMs[2] = { 39.0, 46.0 };
    float out[2];
    for (int k = 0; k < 2; ++k)
    {
        const float y = loopGain[(std::size_t) k] * q[1 - k] + 0.5f * in[k];
        tankLines[(std::size_t) k].write (shortLines[(std::size_t) (4 + k)].allPass (y, ms (allPassMs[k]), g));
        out[k] = q[k] + 0.3f * tankLines[(std::size_t) (1 - k)].read (ms (tapMs[k]));
    }
    return { out[0], out[1] };
}

} // namespace veksuite
