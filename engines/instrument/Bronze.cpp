#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "VectorUnit.h"

#include <algorithm>

// Bronze: four sine operators run at twice the sample rate. Operator 4 modulates itself; the
// algorithm blends a chain (4 -> 3 -> 2 -> 1) with two pairs (2 -> 1 beside 4 -> 3). The
// modulation indices follow a decaying modulator envelope. All voices run side by side in lanes:
// one loop takes each voice through both sub-samples, so the two sub-samples' chains of sines
// overlap and the sixteen voices fill the vector unit.
namespace veksuite
{

void InstrumentEngine::deriveBronzeLane (int lane, double frequency)
{
    for (int op = 0; op < 4; ++op)
        lanes.increment[op][lane] = std::min (0.8 * sampleRate, p[(std::size_t) (5 + op)] * frequency) / (2.0 * sampleRate);
}

namespace
{
// One frame of every lane. The algorithm's two graphs are computed only where they are heard
// (chain below 1, pairs above 0); the blend is the same formula either way. The feedback and the
// modulation depths are taken in turns (over 2 pi) once, so each operator's sine adds its
// modulation to its phase without a further scaling inside the chain of operators.
template <bool withChain, bool withPairs>
VEK_LANE_BODY inline void renderBronzeFrame (VoiceLanes& v, int count, const float* p, double modulatorFactor)
{
    const double index2 = p[9], index3 = p[10], index4 = p[11], feedbackTurns = p[12] * (1.0 / twoPi), algorithm = p[13], modulatorSustain = p[15];
    for (int lane = 0; lane < count; ++lane)
    {
        const double modulation = ((1.0 - modulatorSustain) * stepDecay (v.decay[0][lane], modulatorFactor) + modulatorSustain) * (1.0 / twoPi);
        // Each operator's phase at the two sub-samples; the phases move on by two increments.
        double phase[4][2];
        for (int op = 0; op < 4; ++op)
        {
            const double increment = v.increment[op][lane];
            phase[op][0] = v.phase[op][lane];
            phase[op][1] = advancedPhase (phase[op][0], increment);
            v.phase[op][lane] = advancedPhase (phase[op][1], increment);
        }
        // Operator 4 feeds back on itself: the first sub-sample's output into the second's.
        double o4[2];
        o4[0] = sineOfTurns (phase[3][0] + feedbackTurns * v.feedback[lane]);
        o4[1] = sineOfTurns (phase[3][1] + feedbackTurns * o4[0]);
        v.feedback[lane] = static_cast<float> (o4[1]);

        double sum = 0.0;
        for (int sub = 0; sub < 2; ++sub)
        {
            const double o3 = sineOfTurns (phase[2][sub] + index4 * modulation * o4[sub]);
            double chain = 0.0, pairs = 0.0;
            if (withChain) // 3 -> 2 -> 1
            {
                const double o2 = sineOfTurns (phase[1][sub] + index3 * modulation * o3);
                chain = sineOfTurns (phase[0][sub] + index2 * modulation * o2);
            }
            if (withPairs) // 2 -> 1 beside 4 -> 3
                pairs = (sineOfTurns (phase[0][sub] + index2 * modulation * sineOfTurns (phase[1][sub])) + o3) / 2.0;
            sum += ((pairs - chain) * algorithm + chain) * 0.5;
        }
        v.sample[lane] = static_cast<float> (sum);
    }
}
} // namespace

InstrumentEngine::StereoSum InstrumentEngine::renderBronzeLanes()
{
    StereoSum mix {};
    const double frameSeconds = 1.0 / sampleRate;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        const float* values = p.data();
        const double modulatorFactor = laneDecayFactors[0];
        const int count = lanesInUse;
        if (p[13] <= 0.0f)
            renderBronzeFrame<true, false> (lanes, count, values, modulatorFactor);
        else if (p[13] >= 1.0f)
            renderBronzeFrame<false, true> (lanes, count, values, modulatorFactor);
        else
            renderBronzeFrame<true, true> (lanes, count, values, modulatorFactor);
        mix = mixLanes (lanes, count, frameSeconds);
    });
    return mix;
}

} // namespace veksuite
