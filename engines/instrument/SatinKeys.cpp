#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "VectorUnit.h"
#include "engines/colour/ColourMath.h"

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

// The fundamental advances its phase; the upper modes turn at their frequencies. All move at
// their frequency below 0.45 x rate; only those below it sound.
void InstrumentEngine::deriveSatinKeysLane (int lane, double frequency)
{
    const double limit = 0.45 * sampleRate;
    for (int i = 0; i < 4; ++i)
    {
        const double partial = modeRatios[i] * frequency * (1.0 + p[7] * i * i);
        const double step = std::min (partial, limit) / sampleRate;
        lanes.audible[i][lane] = partial < limit ? 1.0 : 0.0;
        if (i == 0)
            lanes.increment[0][lane] = step;
        else
        {
            lanes.stepCos[i - 1][lane] = std::cos (twoPi * step);
            lanes.stepSin[i - 1][lane] = std::sin (twoPi * step);
        }
    }
}

void InstrumentEngine::setSatinKeysGains()
{
    const double tine = p[6];
    for (int lane = 0; lane < laneCount; ++lane)
    {
        for (int i = 0; i < 4; ++i)
            lanes.modeGain[i][lane] = modeWeights[(std::size_t) i] * lanes.audible[i][lane];
        lanes.strikeGain[lane] = tine * lanes.velocity[lane] * 2.0;
    }
}

// The fundamental is one sine of its phase plus the strike. Each upper mode is a unit vector
// (cos, sin) turned by its per-frame step, which costs a few multiplications where a sine would
// cost a polynomial. All voices run side by side in lanes.
InstrumentEngine::StereoSum InstrumentEngine::renderSatinKeysLanes()
{
    StereoSum mix {};
    const double frameSeconds = 1.0 / sampleRate;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        // The pickup: tanh ((drive + 1) x sum) / (0.5 drive + 1), a single-precision signal. Its
        // tanh is the Colour family's rational one, which rounds to within an ulp of the exact
        // value as a float: a short chain without an exponential.
        const double drive = p[10] + 1.0;
        const float level = static_cast<float> (1.0 / (0.5 * p[10] + 1.0));
        const double factors[5] = { laneDecayFactors[0], laneDecayFactors[1], laneDecayFactors[2], laneDecayFactors[3], laneDecayFactors[4] };
        const float tremoloGain = tremolo;
        const int count = lanesInUse;
        VoiceLanes& v = lanes;
        for (int lane = 0; lane < count; ++lane)
        {
            // Mode 1 (before its turn) strikes the fundamental.
            const double strike = v.strikeGain[lane] * v.modeSin[0][lane] * v.decay[4][lane];
            // The upper modes first, so that the fundamental's longer chain ends in one addition.
            double upper = 0.0;
            for (int i = 1; i < 4; ++i)
                upper += v.modeSin[i - 1][lane] * v.modeGain[i][lane] * v.decay[i][lane];
            const double sum = sineOf (v.phase[0][lane], strike) * v.modeGain[0][lane] * v.decay[0][lane] + upper;
            for (int k = 0; k < 5; ++k)
                v.decay[k][lane] *= factors[k];
            v.phase[0][lane] = advancedPhase (v.phase[0][lane], v.increment[0][lane]);
            for (int i = 0; i < 3; ++i)
                turn (v.modeCos[i][lane], v.modeSin[i][lane], v.stepCos[i][lane], v.stepSin[i][lane]);
            const float y = static_cast<float> (colour::tanhRational (drive * sum)) * level;
            mixLane (v, lane, tremoloGain * y, frameSeconds);
        }
        // Now and then: the turning vectors pulled back onto the unit circle, and decays long gone
        // set to 0. In 1024 frames a decay falls at most e^-82 (Decay 0.01 s at 8 kHz), so one
        // above 1e-200 at one check is still far from the denormal range at the next.
        if (frameCounter % 1024 == 0)
        {
            for (int i = 0; i < 3; ++i)
                for (int lane = 0; lane < count; ++lane)
                    renormalise (v.modeCos[i][lane], v.modeSin[i][lane]);
            for (auto& decay : v.decay)
                for (int lane = 0; lane < count; ++lane)
                    decay[lane] = flushedDecay (decay[lane]);
        }
        mix = sumLanes (v, count);
    });
    return mix;
}

} // namespace veksuite
