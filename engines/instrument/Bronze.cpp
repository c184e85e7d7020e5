#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "VectorUnit.h"

#include <algorithm>

// Bronze: four sine operators run at twice the sample rate. Operator 4 modulates itself; the
// algorithm blends a chain (4 -> 3 -> 2 -> 1) with two pairs (2 -> 1 beside 4 -> 3). The
// modulation indices follow a decaying modulator envelope. All voices run side by side in lanes,
// one operator at a time for both sub-samples, so the sixteen voices' sines overlap.
namespace veksuite
{

void InstrumentEngine::deriveBronzeLane (int lane, double frequency)
{
    for (int op = 0; op < 4; ++op)
        lanes.increment[op][lane] = std::min (0.8 * sampleRate, p[(std::size_t) (5 + op)] * frequency) / (2.0 * sampleRate);
}

InstrumentEngine::StereoSum InstrumentEngine::renderBronzeLanes()
{
    StereoSum mix {};
    const double frameSeconds = 1.0 / sampleRate;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        const double index2 = p[9], index3 = p[10], index4 = p[11], feedback = p[12], algorithm = p[13], modulatorSustain = p[15];
        const double modulatorFactor = laneDecayFactors[0];
        const int count = lanesInUse;
        VoiceLanes& v = lanes;
        // Per lane and sub-sample: the modulation depth and the operators' outputs.
        double modulation[laneCount], o4[2][laneCount], o3[2][laneCount], chain[2][laneCount] {}, pairs[2][laneCount] {};

        // Operator 4 feeds back on itself: the first sub-sample's output into the second's.
        for (int lane = 0; lane < count; ++lane)
        {
            modulation[lane] = (1.0 - modulatorSustain) * stepDecay (v.decay[0][lane], modulatorFactor) + modulatorSustain;
            const double phase = v.phase[3][lane], increment = v.increment[3][lane];
            const double first = sineOf (phase, feedback * v.feedback[lane]);
            const double second = sineOf (advancedPhase (phase, increment), feedback * first);
            o4[0][lane] = first;
            o4[1][lane] = second;
            v.feedback[lane] = static_cast<float> (second);
            v.phase[3][lane] = advancedPhase (advancedPhase (phase, increment), increment);
        }
        for (int lane = 0; lane < count; ++lane)
        {
            const double phase = v.phase[2][lane], increment = v.increment[2][lane], depth = index4 * modulation[lane];
            o3[0][lane] = sineOf (phase, depth * o4[0][lane]);
            o3[1][lane] = sineOf (advancedPhase (phase, increment), depth * o4[1][lane]);
            v.phase[2][lane] = advancedPhase (advancedPhase (phase, increment), increment);
        }
        if (algorithm < 1.0) // the chain: 3 -> 2 -> 1
            for (int lane = 0; lane < count; ++lane)
                for (int sub = 0; sub < 2; ++sub)
                {
                    const double phase1 = sub == 0 ? v.phase[1][lane] : advancedPhase (v.phase[1][lane], v.increment[1][lane]);
                    const double phase0 = sub == 0 ? v.phase[0][lane] : advancedPhase (v.phase[0][lane], v.increment[0][lane]);
                    const double o2 = sineOf (phase1, index3 * modulation[lane] * o3[sub][lane]);
                    chain[sub][lane] = sineOf (phase0, index2 * modulation[lane] * o2);
                }
        if (algorithm > 0.0) // the pairs: 2 -> 1 beside 4 -> 3
            for (int lane = 0; lane < count; ++lane)
                for (int sub = 0; sub < 2; ++sub)
                {
                    const double phase1 = sub == 0 ? v.phase[1][lane] : advancedPhase (v.phase[1][lane], v.increment[1][lane]);
                    const double phase0 = sub == 0 ? v.phase[0][lane] : advancedPhase (v.phase[0][lane], v.increment[0][lane]);
                    pairs[sub][lane] = (sineOf (phase0, index2 * modulation[lane] * sineOf (phase1)) + o3[sub][lane]) / 2.0;
                }
        for (int lane = 0; lane < count; ++lane)
        {
            double sum = 0.0;
            for (int sub = 0; sub < 2; ++sub)
                sum += ((pairs[sub][lane] - chain[sub][lane]) * algorithm + chain[sub][lane]) * 0.5;
            v.sample[lane] = static_cast<float> (sum);
            for (int op = 0; op < 2; ++op)
                v.phase[op][lane] = advancedPhase (advancedPhase (v.phase[op][lane], v.increment[op][lane]), v.increment[op][lane]);
        }
        mix = mixLanes (v, count, frameSeconds);
    });
    return mix;
}

} // namespace veksuite
