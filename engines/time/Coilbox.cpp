#include "TimeEngine.h"

#include <cmath>

// Coilbox: three waveguide loops of different lengths (set by Tension), each with a damping
// low-pass, a soft tanh limit scaled by Drive and four all-passes whose coefficient, Dispersion,
// smears the loop's echoes into a spring's chirp. The outputs mix the undamped line reads.
namespace veksuite
{

namespace
{
constexpr int waveguides = 3, allPassesPerWaveguide = 4;
} // namespace

StereoPair TimeEngine::coilbox (StereoPair input, const ReverbSettings& s, const float* p)
{
    const float tension = p[0], dispersion = p[3], drive = p[4];
    if (loopsOutdated (s.decay, tension))
        for (int j = 0; j < waveguides; ++j)
            setLoop (j, msToSamples ((31.0 + 13.0 * j) * (1.35 - 0.7 * tension), sampleRate), s.decay);

    const float excitation = 0.3f * (input.left + input.right);
    float c[waveguides];
    for (int j = 0; j < waveguides; ++j)
    {
        const auto line = (std::size_t) j;
        c[j] = tankLines[line].read (loopTap[line]);
        const float e = damp (tankStates[line], c[j], s.dampingCoefficient);
        float u = std::tanh ((excitation + loopGain[line] * e) * drive) / drive;
        for (int i = 0; i < allPassesPerWaveguide; ++i)
        {
            const auto shortLine = (std::size_t) (allPassesPerWaveguide * j + i);
            u = shortLines[shortLine].allPass (u, shortTap[shortLine], dispersion);
        }
        tankLines[line].write (u);
    }
    return { 0.5f * c[0] - 0.25f * c[1] + 0.5f * c[2], -0.25f * c[0] + 0.5f * c[1] + 0.5f * c[2] };
}

} // namespace veksuite
