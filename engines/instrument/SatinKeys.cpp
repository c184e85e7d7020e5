#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "VectorUnit.h"

#include <algorithm>
#include <cmath>

// Satin Keys: four decaying tine modes. The second mode phase-modulates the fundamental at
// strike strength (velocity FM), the pickup saturates the sum, and a tremolo (computed once per
// frame) follows. Keys pan slightly from left (low) to right (high).
namespace veksuite
{

namespace
{
constexpr double modeRatios[4] = { 1.0, 2.0, 3.98, 7.03 };
} // namespace

// Each mode turns at its frequency below 0.45 x rate; only those below it sound.
void InstrumentEngine::deriveSatinKeysLane (int lane, double frequency)
{
    const double limit = 0.45 * sampleRate;
    for (int i = 0; i < 4; ++i)
    {
        const double partial = modeRatios[i] * frequency * (1.0 + p[7] * i * i);
        const double step = twoPi * std::min (partial, limit) / sampleRate;
        lanes.stepCos[i][lane] = std::cos (step);
        lanes.stepSin[i][lane] = std::sin (step);
        lanes.audible[i][lane] = partial < limit ? 1.0 : 0.0;
    }
}

// Each mode is a unit vector (cos, sin) turned by its per-frame step, which costs a few
// multiplications where a sine per mode would cost a polynomial; the fundamental's phase offset
// is applied by the angle-sum rule. The vectors are pulled back onto the unit circle now and then.
// All voices run side by side in lanes.
InstrumentEngine::StereoSum InstrumentEngine::renderSatinKeysLanes()
{
    StereoSum mix {};
    const double frameSeconds = 1.0 / sampleRate;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        const double tine = p[6], drive = p[10];
        const double weights[4] = { modeWeights[0], modeWeights[1], modeWeights[2], modeWeights[3] };
        const double factors[5] = { laneDecayFactors[0], laneDecayFactors[1], laneDecayFactors[2], laneDecayFactors[3], laneDecayFactors[4] };
        const float tremoloGain = tremolo;
        const int count = lanesInUse;
        VoiceLanes& v = lanes;
        for (int lane = 0; lane < count; ++lane)
        {
            const double strike = tine * v.velocity[lane] * 2.0 * v.modeSin[1][lane] * stepDecay (v.decay[4][lane], factors[4]);
            const double sin0 = v.modeSin[0][lane], cos0 = v.modeCos[0][lane];
            // sin (fundamental + strike)
            const double fundamental = strike == 0.0 ? sin0 : sin0 * sineOf (0.25, strike) + cos0 * sineOf (0.0, strike);
            double sum = 0.0;
            for (int i = 0; i < 4; ++i)
            {
                const double decay = stepDecay (v.decay[i][lane], factors[i]);
                sum += (i == 0 ? fundamental : v.modeSin[i][lane]) * (weights[i] * v.audible[i][lane]) * decay;
            }
            for (int i = 0; i < 4; ++i)
                turn (v.modeCos[i][lane], v.modeSin[i][lane], v.stepCos[i][lane], v.stepSin[i][lane]);
            const float y = static_cast<float> (laneSaturate ((drive + 1.0) * sum) / (0.5 * drive + 1.0));
            v.sample[lane] = tremoloGain * y;
        }
        if (frameCounter % 1024 == 0)
            for (int i = 0; i < 4; ++i)
                for (int lane = 0; lane < count; ++lane)
                    renormalise (v.modeCos[i][lane], v.modeSin[i][lane]);
        mix = mixLanes (v, count, frameSeconds);
    });
    return mix;
}

} // namespace veksuite
