#include "DrumKit.h"
#include "Oscillators.h"
#include "VectorUnit.h"

namespace veksuite
{

void advanceDrumKit (DrumKit& kit)
{
    // Increments stay below a turn, so a phase wraps by subtracting one turn, as its floor would.
    runOnVectorUnit ([&kit]() VEK_LANE_BODY {
        double* __restrict phases = kit.phases;
        double* __restrict sines = kit.sines;
        const double* __restrict increments = kit.increments;
        for (int i = 0; i < kit.oscillatorCount; ++i)
        {
            const double phase = phases[i] + increments[i];
            phases[i] = phase - (phase >= 1.0 ? 1.0 : 0.0);
            sines[i] = sineOf (phases[i]);
        }

        double* __restrict values = kit.decayValues;
        const double* __restrict factors = kit.decayFactors;
        const int decays = kit.drumCount * DrumKit::decaysPerVoice;
        for (int i = 0; i < decays; ++i)
        {
            const double value = values[i] * factors[i];
            values[i] = value < 1e-200 ? 0.0 : value; // long gone: never let it turn denormal
        }
    });
}

} // namespace veksuite
