#include "DynamicsEngine.h"
#include "GainComputer.h"
#include "DynamicsMath.h"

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

    // The loop's level and gain keep their base-10 definition (20 log10 and 10^(dB / 20)) step by
    // step: the feedback makes every rounding difference persist.
    const float level = levelDbBase10 (envelope[0]);
    float cut = (thresholdDb - level) * (p[3] - 1.0f);
    float gainLinear = 1.0f;
    if (cut >= 0.0f)
        cut = 0.0f;
    else
    {
        cut = std::max (cut, -deepestCutDb);
        gainLinear = pow10Of (cut * 0.05f);
    }

    const float y[2] = { u[0] * gainLinear, u[1] * gainLinear };
    // max(|y_L|, |y_R|) with the gain applied once to the input peak, which is ready before the
    // gain: rounding is monotonic and symmetric, so both give the same float.
    feedbackPeak = std::max (std::fabs (u[0]), std::fabs (u[1])) * gainLinear;

    const float iron = p[5];
    float wet[2] = { y[0], y[1] };
    if (iron != 0.0f) // with Iron 0 the blend is exactly y
    {
        const auto s = tanhOfPair (ironDrive * y[0], ironDrive * y[1]);
        for (int channel = 0; channel < 2; ++channel)
            wet[channel] = y[channel] + (s[channel] / ironDrive - y[channel]) * iron;
    }
    const float outputGain = outputLevel.gain;
    return { wet[0] * outputGain, wet[1] * outputGain, p[6] * 0.01f, -cut };
}

} // namespace veksuite
