#include "DynamicsEngine.h"
#include "GainComputer.h"
#include "Lanes.h"
#include "OspreyLevel.h"
#include "OspreyRelease.h"
#include "OspreyWarmth.h"

#include <algorithm>
#include <cmath>

// Osprey: a variable-mu compressor. An RMS detector drives a ratio that grows with the overshoot
// (1.25:1 at the threshold towards 5:1 far above it) through a 12 dB knee; the reduction recovers
// more slowly the louder the programme has been. A warm tanh stage, evaluated at the half-sample
// point and at the sample with one-pole smoothing after each, follows the gain.
namespace veksuite
{

namespace
{
constexpr double programmeAttackMs = 100.0;
constexpr double kneeWidthDb = 12.0;

// The detector counts a mean square of at most 1e4 (+40 dBFS), far above anything a full-scale
// input reaches through Drive and Balance (+27 dBFS). Without the bound an absurd input (a block
// near the largest float) would hold the reduction, and through the programme level stretch the
// recovery, for minutes.
constexpr float loudestMeanSquare = 1.0e4f;

// The gain 10^(-rho / 20) as 2^(exponent / 64): the reduction's dB times this; as e^(z), z is the
// reduction's dB times nepersPerDecibel.
constexpr double sixtyFourthsPerDecibel = -64.0 * 0.16609640474436813; // -64 log2(10) / 20
constexpr double nepersPerDecibel = -0.11512925464970229;             // -ln(10) / 20
// The largest |z| of one follower step that takes the short series.
constexpr double largestShortStep = 1.0 / 200.0;

// The slope 1 - 1/ratio of mu, in double. With ratio = (1 - mu) 3.75 + 1.25 = 5 - 3.75 mu, it is
// (4 - 3.75 mu) / (5 - 3.75 mu), one division whose two operands wait only for mu. The knee's
// shape waits only for the overshoot, so the slope comes last: the target is shape x slope.
inline double slopeOfMu (double mu)
{
    return (16.0 / 15.0 - mu) / (4.0 / 3.0 - mu); // numerator and denominator over 3.75
}

// The knob-derived values, refreshed on frames whose values moved: the gains, follower
// coefficients and the factor exp(threshold / 18) that turns the detector's power into mu. Kept out
// of line, so that the frame's values need not survive its library calls in memory.
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((noinline))
#endif
void refreshKnobs (const float* p, double sampleRate, DecibelGain& drive, DecibelGain& balance, FollowerTimes& detector, FollowerTimes& programme,
                   DecibelGain& output, double& thresholdFactor)
{
    drive.of (p[0]);
    balance.of (p[3] * 0.5f);
    detector.update (p[4], p[2], sampleRate);
    programme.update (static_cast<float> (programmeAttackMs), 3.0f * p[2], sampleRate);
    output.of (p[6]);
    thresholdFactor = ospreyThresholdFactor (p[1]);
}
} // namespace

DynamicsEngine::Frame DynamicsEngine::processOsprey (float inLeft, float inRight, const float* p)
{
    const float recovery = p[2];
    if (parametersMoved)
        refreshKnobs (p, sampleRate, ospreyDrive, ospreyBalance, detectorTimes, ospreyProgrammeTimes, outputLevel, ospreyMuFactor);
    const float drive = ospreyDrive.gain;
    const float balance = ospreyBalance.gain;
    const float u[2] = { balance * drive * inLeft, (drive / balance) * inRight };

    // Mean square towards the RMS detector, then the programme level that slows the recovery.
    const float meanSquare = std::min (0.5f * (u[0] * u[0] + u[1] * u[1]), loudestMeanSquare);
    envelope[0] = followEnvelope (envelope[0], meanSquare, detectorTimes.attack, detectorTimes.release);
    const float rms = std::sqrt (envelope[0]);
    envelope[1] = followEnvelope (envelope[1], rms, ospreyProgrammeTimes.attack, ospreyProgrammeTimes.release);

    // The overshoot and mu from one reduction of the mean square (20 log10 of the root is 10 log10
    // of the square, floored at 1e-24 for the root's 1e-12): mu = exp(threshold / 18) e^(-c) is
    // a product of table values and a short series, so it waits for no logarithm and no
    // exponential. The law stays in double up to the target, which the smoothed reduction (a
    // float) takes rounded once.
    const OspreyDetector detector = ospreyDetector (std::max (envelope[0], 1e-24f));
    const double shape = kneeShape (detector.levelDb - p[1], kneeWidthDb);
    const double slope = slopeOfMu (ospreyMu (detector, ospreyMuFactor));
    const double target = shape * slope;
    const float roundedTarget = static_cast<float> (target);

    // The smoothed reduction releases over (programme level + 1) x Recovery; that coefficient
    // changes every frame, so it is derived only on frames that release towards a new value, and
    // it comes late (after the root, the programme level and a division). The gain is the
    // follower step taken in double, 10^(-(rho + c (target - rho)) / 20): the power of the
    // previous reduction rho, ready at the frame's start, times e^(z) of the step's share z, which
    // but for the fastest attacks far from the target is small enough for a short series. So
    // neither the coefficient nor the slope waits for an exponential, nor for the float step and
    // its flush.
    float& smoothed = envelope[2];
    const double previousReduction = smoothed;
    double step = 0.0;
    if (roundedTarget > smoothed)
        step = detectorTimes.attack;
    else if (roundedTarget < smoothed)
        step = ospreyReleaseCoefficientInDouble ((envelope[1] + 1.0f) * recovery, sampleRate);
    const float stepOfState = static_cast<float> (step);
    smoothed = followEnvelope (smoothed, roundedTarget, stepOfState, stepOfState);
    const double stepDb = step * (target - previousReduction);
    const double share = nepersPerDecibel * stepDb;
    const double gainLinear = std::fabs (share) <= largestShortStep
                                  ? detail::exp2OfSixtyFourths (sixtyFourthsPerDecibel * previousReduction) * ospreySmallExp (share)
                                  : detail::exp2OfSixtyFourths (sixtyFourthsPerDecibel * (previousReduction + stepDb));

    // y = u g in double, from the unrounded gain: the warmth stage takes it without waiting for
    // two roundings to float; the previous sample is kept as the float y.
    const Lanes y = Lanes (u[0], u[1]) * gainLinear;

    // Both channels at once, the curve at the half-sample point and at the sample; tanh(v k) / k
    // as tanh(v k) times 1 / k, which the frame can form before the signal arrives.
    const double warmth = p[5] * 3.0f + 1.0f;
    const Lanes previous (previousInput[0], previousInput[1]);
    previousInput = { static_cast<float> (y.first()), static_cast<float> (y.second()) };
    const Lanes z = ospreyWarmth (previous, y, Lanes (smoother[0], smoother[1]), warmth, 1.0 / warmth);

    // The state is flushed below 1e-25, and one made infinite or not-a-number by an overflowing
    // input (+inf after -inf) starts again from 0; the output takes the value as it came.
    const Lanes kept = keptAbove (z, 1e-25);
    smoother = { kept.first(), kept.second() };
    const float outputGain = outputLevel.gain;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 wet = _mm_mul_ps (_mm_cvtpd_ps (z.v), _mm_set1_ps (outputGain));
    return { _mm_cvtss_f32 (wet), _mm_cvtss_f32 (_mm_shuffle_ps (wet, wet, 1)), p[7] * 0.01f, smoothed };
#else
    return { static_cast<float> (z.first()) * outputGain, static_cast<float> (z.second()) * outputGain, p[7] * 0.01f, smoothed };
#endif
}

} // namespace veksuite
