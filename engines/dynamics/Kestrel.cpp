#include "DynamicsEngine.h"
#include "DynamicsMath.h"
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
// The iron curve tanh(1.8 y) / 1.8 in double lanes, rounded to float once by the caller: the drive
// rides on the tanh table's 32 points per unit, and the division is a multiplication.
Lanes ironCurve (Lanes y)
{
    constexpr double drive = 1.8;
    return tanhInLanesOfThirtySeconds (y * (drive * detail::TanhTable::pointsPerUnit)) * (1.0 / drive);
}

// The gain law 10^((-18 - L) (Ratio - 1) / 20), limited to 0 dB and -72 dB, for the envelope e
// with L = 20 log10 e. In octaves L is log2 e / k (k = log2(10) / 20), so with s = Ratio - 1 the
// gain is a power of the envelope, 2^(-18 k s) e^-s. From the envelope's split e = 2^octaves (1 + r)
// it is 2^(-64 s (octaves + 18 k) / 64) (1 + r)^-s: neither factor waits for a logarithm's series,
// which keeps the feedback loop (envelope, gain, next frame's peak) short. The logarithm itself
// serves only the meter, beside the loop. The law is made afresh on each frame: its coefficients
// are computed beside the loop too, and a law kept in the engine's state between knob moves
// measured slower when a knob moves on every frame.
struct FeedbackLaw
{
    static constexpr double octavesPerDecibel = 0.16609640474436813; // k
    static constexpr double decibelsPerOctave = 6.0205999132796239;
    // 10^(-18 / 20): at or below it the level is at or below the threshold and the gain is 0 dB.
    static constexpr float thresholdAmplitude = 0.125892541f;
    static constexpr double deepestCutDb = 72.0, deepestGain = 2.5118864315095795e-4; // 10^(-72 / 20)
    // An octave below the -72 dB limit in the power's 64ths: (1 + r)^-s stays below 2, so past this
    // the limit holds whatever the series, and the power's exponent stays in its range.
    static constexpr double deepestExponent = 64.0 * (-11.958941141594504 - 1.0); // 64 (log2(deepestGain) - 1)

    explicit FeedbackLaw (float ratio)
        : slope (ratio - 1.0f), lineSlope (64.0 * slope), lineOffset (lineSlope * (-18.0 * octavesPerDecibel)), rest (-slope)
    {
    }

    double gainAt (detail::NearCentre envelope) const
    {
        const double exponent = lineOffset - lineSlope * envelope.octaves;
        if (exponent < deepestExponent)
            return deepestGain;
        const double power = rest.of (envelope.r) * detail::exp2OfSixtyFourths (exponent);
        return power > deepestGain ? power : deepestGain;
    }

    // The reduction in dB, (L + 18) (Ratio - 1) up to 72.
    float reductionAt (detail::NearCentre envelope) const
    {
        const double cut = (detail::logOfNearCentre (envelope, decibelsPerOctave) + 18.0) * slope;
        return static_cast<float> (cut < deepestCutDb ? cut : deepestCutDb);
    }

    double slope, lineSlope, lineOffset;
    detail::OnePlusPower rest;
};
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

    const float followed = followEnvelope (envelope[0], feedbackPeak, detectorTimes.attack, detectorTimes.release);
    envelope[0] = followed;

    float gainLinear = 1.0f, reductionDb = 0.0f;
    if (followed > FeedbackLaw::thresholdAmplitude)
    {
        const FeedbackLaw law (p[3]);
        const detail::NearCentre split = detail::nearCentreOf (followed);
        gainLinear = static_cast<float> (law.gainAt (split));
        reductionDb = law.reductionAt (split);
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
        const __m128 curve = _mm_cvtpd_ps (ironCurve (Lanes (_mm_cvtps_pd (y))).v);
        wet = _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (curve, y), _mm_set1_ps (iron)));
    }
    const __m128 out = _mm_mul_ps (wet, _mm_set1_ps (outputGain));
    return { _mm_cvtss_f32 (out), _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1)), p[6] * 0.01f, reductionDb };
#else
    const float y[2] = { u[0] * gainLinear, u[1] * gainLinear };
    float wet[2] = { y[0], y[1] };
    if (iron != 0.0f) // with Iron 0 the blend is exactly y
    {
        const Lanes curve = ironCurve (Lanes (y[0], y[1]));
        const float s[2] = { static_cast<float> (curve.first()), static_cast<float> (curve.second()) };
        for (int channel = 0; channel < 2; ++channel)
            wet[channel] = y[channel] + (s[channel] - y[channel]) * iron;
    }
    return { wet[0] * outputGain, wet[1] * outputGain, p[6] * 0.01f, reductionDb };
#endif
}

} // namespace veksuite
