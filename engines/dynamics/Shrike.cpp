#include "DynamicsEngine.h"
#include "ChainStages.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

// Shrike: a parallel compressor. Crush lowers the threshold (-12 to -48 dB), raises the ratio
// (4:1 to 40:1) and the automatic make-up (0 to 24 dB) together; the compressed signal is driven
// into tanh, low-passed at Tone and blended with the dry input.
namespace veksuite
{

namespace
{
constexpr float kneeWidthDb = 3.0f;
constexpr float saturationDrive = 1.5f;
constexpr int toneStage = 0;
constexpr double toneQ = 0.707;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processShrike (float inLeft, float inRight, const float* p)
{
    const float crush = p[0];
    if (parametersMoved)
    {
        detectorTimes.update (p[1], p[2], sampleRate);
        outputLevel.of (p[5]);
        designPairStage (toneStage, LowPass, p[4], toneQ, 0.0);
    }
    envelope[0] = followEnvelope (envelope[0], std::max (std::fabs (inLeft), std::fabs (inRight)), detectorTimes.attack, detectorTimes.release);

    const float overshoot = levelDbBase2 (envelope[0]) - (-12.0f - crush * 0.36f);
    const float ratio = crush * 0.36f + 4.0f;
    const float cut = kneeReduction (overshoot, 1.0f - 1.0f / ratio, kneeWidthDb);
    const float gainLinear = gainFromDbBase2 (crush * 0.24f - cut);

    // tanh(1.5 g x) / 1.5 rounded to float once: the drive 1.5 g x is exact in double, and the
    // curve's double value is scaled by 1 / 1.5 (a division would wait for a first rounding and
    // take longer than the multiplication).
    const Lanes curve = tanhInLanes (Lanes (inLeft, inRight) * (saturationDrive * static_cast<double> (gainLinear)));
    const Lanes toned = passStage (toneStage, roundedToFloat (curve * (1.0 / saturationDrive)));

    const float outputGain = outputLevel.gain;
    return { static_cast<float> (toned.first()) * outputGain, static_cast<float> (toned.second()) * outputGain, p[3] * 0.01f, cut };
}

} // namespace veksuite
