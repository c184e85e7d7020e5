#include "DynamicsEngine.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

// Kestrel: a feedback compressor. The detector follows the peak of the previous frame's
// compressed output; every dB it stands above -18 dBFS costs (Ratio - 1) dB of gain, which makes
// the input/output ratio Ratio:1. An iron-style tanh curve is blended in after the gain.
namespace veksuite
{

namespace
{
constexpr float thresholdDb = -18.0f;
constexpr float deepestCutDb = 72.0f;
constexpr float ironDrive = 1.8f;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processKestrel (float inLeft, float inRight, const float* p)
{
    if (parametersMoved)
    {
        kestrelInput.of (p[0]);
        detectorTimes.update (p[1], p[2], sampleRate);
        outputLevel.of (p[4]);
    }
    const float inputGain = kestrelInput.gain;
    const float u[2] = { inputGain * inLeft, inputGain * inRight };

    envelope[0] = followEnvelope (envelope[0], feedbackPeak, detectorTimes.attack, detectorTimes.release);

    // The loop's level and gain are taken through log10f and powf themselves: the feedback makes
    // every rounding difference persist, so the loop stays on its base-10 definition to the bit.
    float cut = (thresholdDb - levelDb (envelope[0])) * (p[3] - 1.0f);
    float gainLinear = 1.0f;
    if (cut >= 0.0f)
        cut = 0.0f;
    else
    {
        cut = std::max (cut, -deepestCutDb);
        gainLinear = gainFromDb (cut);
    }

    const float iron = p[5];
    const float outputGain = outputLevel.gain;
    float wet[2];
    for (int channel = 0; channel < 2; ++channel)
    {
        const float y = u[channel] * gainLinear;
        wet[channel] = y;
        if (iron != 0.0f) // with Iron 0 the blend is exactly y
            wet[channel] = y + (std::tanh (ironDrive * y) / ironDrive - y) * iron;
    }
    feedbackPeak = std::max (std::fabs (u[0] * gainLinear), std::fabs (u[1] * gainLinear));

    return { wet[0] * outputGain, wet[1] * outputGain, p[6] * 0.01f, -cut };
}

} // namespace veksuite
