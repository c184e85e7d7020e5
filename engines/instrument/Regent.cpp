#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Regent: two PolyBLEP oscillators detuned half up and half down, each a saw-to-pulse blend,
// averaged into the resonant low-pass whose cutoff follows the key and the amplitude envelope.
// Notes are panned by their position within seven steps.
namespace veksuite
{

InstrumentEngine::VoiceSample InstrumentEngine::renderRegent (Voice& voice, double frequency)
{
    const double shape = p[5], width = p[7];
    const double increments[2] = {
        std::clamp (frequency * regentSteps[0], 1e-7, 0.45),
        std::clamp (frequency * regentSteps[1], 1e-7, 0.45),
    };
    double sum = 0.0;
    for (int osc = 0; osc < 2; ++osc)
    {
        const double t = voice.phase[osc], dt = increments[osc];
        const double saw = sawWave (t, dt);
        sum += saw + (pulseWave (t, dt, width) - saw) * shape;
        advancePhase (voice.phase[osc], dt);
    }
    const float x = static_cast<float> (sum / 2.0);

    const double octaves = (voice.note - 60) * p[11] / 12.0 + voice.envelope * p[10];
    const double cutoff = std::max (10.0, p[8] * voice.exp2Cache (octaves));
    const float s = voice.filter.process (x, cutoff, p[9], sampleRate);
    return { s, ((voice.note % 7) / 3.0f - 1.0f) * p[14] * 0.7f };
}

} // namespace veksuite
