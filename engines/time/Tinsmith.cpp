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
    // Short lines 0 and 1 (4.7 and 9.3 ms) diffuse the left input, 2 and 3 (6 and 11.4 ms) the right.
    const auto diffusedBy = [this, g] (float v, std::size_t firstLine) {
        return shortLines[firstLine + 1].allPass (shortLines[firstLine].allPass (v, shortTap[firstLine], g), shortTap[firstLine + 1], g);
    };
    const StereoPair diffused { diffusedBy (input.left, 0), diffusedBy (input.right, 2) };

    // The second line's modulation runs a quarter cycle ahead: sin (angle + pi / 2) = cos (angle).
    const double depth = 0.6 * s.modulation;
    const auto lfo = lfoRotor.follow (lfoPhase, lfoStep);
    const float t0 = tankLines[0].read (ms (79.0 + depth * lfo.sin));
    const float t1 = tankLines[1].read (ms (93.0 + depth * lfo.cos));
    const float q[2] = { damp (tankStates[0], t0, s.dampingCoefficient), damp (tankStates[1], t1, s.dampingCoefficient) };

    // Each half's gain covers its tank line and 29 ms of all-pass. The output taps of the other
    // half's line (39 ms into the left output, 46 ms into the right) are kept beside them.
    if (loopsOutdated (s.decay, 1.0f))
    {
        loopGain[0] = static_cast<float> (decayGain (0.079 * sampleRate + 0.029 * sampleRate, s.decay, sampleRate));
        loopGain[1] = static_cast<float> (decayGain (0.093 * sampleRate + 0.029 * sampleRate, s.decay, sampleRate));
        loopTap[0] = tankLines[1].tapAt (ms (39.0));
        loopTap[1] = tankLines[0].tapAt (ms (46.0));
    }

    // Half 0 then half 1; each loop all-pass sits on short line 4 + k (23 and 29 ms).
    const float in[2] = { diffused.left, diffused.right };
    float out[2];
    for (int k = 0; k < 2; ++k)
    {
        const float y = loopGain[(std::size_t) k] * q[1 - k] + 0.5f * in[k];
        tankLines[(std::size_t) k].write (shortLines[(std::size_t) (4 + k)].allPass (y, shortTap[(std::size_t) (4 + k)], g));
        out[k] = q[k] + 0.3f * tankLines[(std::size_t) (1 - k)].read (loopTap[(std::size_t) k]);
    }
    return { out[0], out[1] };
}

} // namespace veksuite
