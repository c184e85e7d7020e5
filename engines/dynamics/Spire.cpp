#include "ChainStages.h"
#include "Envelope.h"
#include "Lanes.h"
#include "PreciseTanh.h"

#include <algorithm>
#include <cmath>

// Spire: a four-pole ladder with a tanh saturator in every pole, run at twice the sample rate
// (two sub-steps per frame, the first fed the mean of the previous and current input). Each pole
// is a zero-delay trapezoidal one-pole; the resonance feedback is solved from the states, so the
// loop has no extra sample of delay. An envelope of the input can move the cutoff by octaves.
// Both channels run together, one per lane.
namespace veksuite
{

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double resonanceToFeedback = 3.95;
constexpr double outputSmoothing = 0.65;
} // namespace

void DynamicsEngine::designLadder (double cutoff)
{
    // The prewarped one-pole gain at twice the sample rate.
    const double g = std::tan (pi * cutoff / (2.0 * sampleRate));
    ladderCutoff = cutoff;
    ladderG = g / (1.0 + g);
    ladderOnePlusG = 1.0 + g;
    ladderG2 = ladderG * ladderG;
    ladderG3 = ladderG2 * ladderG;
    ladderFeedbackDivisor = 1.0 + ladderFeedback * (ladderG3 * ladderG);
}

DynamicsEngine::Frame DynamicsEngine::processSpire (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
    {
        const double responseMs = std::max (static_cast<double> (p[4]), 0.001);
        spireAttack = followerCoefficient (responseMs, sampleRate);
        spireRelease = followerCoefficient (std::max (3.0 * p[4], 0.001), sampleRate);
        ladderFeedback = resonanceToFeedback * p[1];
        ladderDrive = std::pow (10.0, p[2] * 0.05);
        ladderCompensation = 1.0 + 0.5 * p[1];
        ladderCutoff = -1.0; // the feedback or the rate may have changed
    }

    envelope[0] = followEnvelope (envelope[0], std::max (std::fabs (inLeft), std::fabs (inRight)), spireAttack, spireRelease);
    const float tracked = p[0] * std::exp2 (p[3] * std::clamp (envelope[0], 0.0f, 1.0f));
    const double cutoff = std::min (std::max (20.0, static_cast<double> (tracked)), 0.4 * sampleRate);
    if (cutoff != ladderCutoff)
        designLadder (cutoff);

    const Lanes G = ladderG, k = ladderFeedback;
    Lanes s[4] = { { ladder[0], ladder[4] }, { ladder[1], ladder[5] }, { ladder[2], ladder[6] }, { ladder[3], ladder[7] } };
    Lanes z (smoother[0], smoother[1]);

    const Lanes inputs[2] = { Lanes (previousInput[0] + inLeft, previousInput[1] + inRight) * 0.5 * ladderDrive,
                              Lanes (inLeft, inRight) * ladderDrive };
    for (const Lanes& u : inputs)
    {
        const Lanes feedback = (ladderG3 * s[0] + ladderG2 * s[1] + G * s[2] + s[3]) / ladderOnePlusG;
        const Lanes v = (u - k * feedback) / ladderFeedbackDivisor;
        const Lanes stateTanh[4] = { preciseTanh (s[0]), preciseTanh (s[1]), preciseTanh (s[2]), preciseTanh (s[3]) };
        Lanes t = preciseTanh (v);
        for (int pole = 0; pole < 4; ++pole)
        {
            const Lanes w = G * (preciseTanh (t) - stateTanh[pole]);
            const Lanes y = s[pole] + w;
            s[pole] = y + w;
            t = y;
        }
        z = z + (t - z) * outputSmoothing;
    }

    flushTogether (s, 4);
    flushTogether (&z, 1);
    for (int pole = 0; pole < 4; ++pole)
    {
        ladder[(std::size_t) pole] = s[pole].first();
        ladder[(std::size_t) pole + 4] = s[pole].second();
    }
    smoother = { z.first(), z.second() };
    previousInput = { inLeft, inRight };

    const float gain = outputLevel.of (p[5]);
    return { static_cast<float> (z.first() * ladderCompensation) * gain,
             static_cast<float> (z.second() * ladderCompensation) * gain, p[6] * 0.01f };
}

} // namespace veksuite
