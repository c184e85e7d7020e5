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
    // The gained input u and its peak max(|u_L|, |u_R|). On SSE2 the two channels sit side by
    // side in the low lanes of one register (the upper two repeat them) and stay there until the
    // processed pair is handed back: fewer instructions wait for the loop's gain.
    const float inputGain = kestrelInput.gain;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 u = _mm_mul_ps (_mm_unpacklo_ps (_mm_set1_ps (inLeft), _mm_set1_ps (inRight)), _mm_set1_ps (inputGain));
    const __m128 magnitude = _mm_and_ps (u, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    const float inputPeak = _mm_cvtss_f32 (_mm_max_ss (magnitude, _mm_shuffle_ps (magnitude, magnitude, 1)));
#else
    const float u[2] = { inputGain * inLeft, inputGain * inRight };
    const float inputPeak = std::max (std::fabs (u[0]), std::fabs (u[1]));
#endif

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
        gainLinear = pow10OfModerate (cut * 0.05f);
    }

    // max(|y_L|, |y_R|) with the gain applied once to the input peak, which is ready before the
    // gain: rounding is monotonic and symmetric, so both give the same float.
    feedbackPeak = inputPeak * gainLinear;

    const float iron = p[5];
    const float outputGain = outputLevel.gain;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 y = _mm_mul_ps (u, _mm_set1_ps (gainLinear));
    __m128 wet = y;
    if (iron != 0.0f) // with Iron 0 the blend is exactly y
    {
        const __m128 curve = _mm_cvtpd_ps (tanhInLanes (Lanes (_mm_cvtps_pd (_mm_mul_ps (_mm_set1_ps (ironDrive), y)))).v);
        wet = _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (_mm_div_ps (curve, _mm_set1_ps (ironDrive)), y), _mm_set1_ps (iron)));
    }
    const __m128 out = _mm_mul_ps (wet, _mm_set1_ps (outputGain));
    return { _mm_cvtss_f32 (out), _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1)), p[6] * 0.01f, -cut };
#else
    const float y[2] = { u[0] * gainLinear, u[1] * gainLinear };
    float wet[2] = { y[0], y[1] };
    if (iron != 0.0f) // with Iron 0 the blend is exactly y
    {
        const auto s = tanhOfPair (ironDrive * y[0], ironDrive * y[1]);
        for (int channel = 0; channel < 2; ++channel)
            wet[channel] = y[channel] + (s[channel] / ironDrive - y[channel]) * iron;
    }
    return { wet[0] * outputGain, wet[1] * outputGain, p[6] * 0.01f, -cut };
#endif
}

} // namespace veksuite
