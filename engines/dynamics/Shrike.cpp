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
constexpr int toneStage = 0;
constexpr double toneQ = 0.707;
constexpr double saturationDrive = 1.5;

// Crush's gain law, from the envelope's level in octaves (log2 e, no dB scaling) to the gain as an
// exponent in 64ths of an octave (exp2OfSixtyFourths). The power gives 48 g: the drive 1.5 and
// the tanh table's 32 points per unit ride on the gain.
//
// With the level L = 20 log10 e = level / k (k = log2(10) / 20), the overshoot o = L - threshold
// and the gain's exponent 64 k (make-up - reduction) + 64 log2 48:
//   below the knee (o <= -1.5)  exponent = makeUp
//   inside it                   exponent = makeUp - bend (level - kneeStart)^2, as the
//                               reduction sigma (o + 1.5)^2 / 6 has o + 1.5 = (level - kneeStart) / k
//   above it (o >= 1.5)         exponent = lineOffset - lineSlope level, as the reduction is sigma o.
// Above the knee the gain is thus a power of the envelope, 2^(lineOffset / 64) e^-sigma, which
// drivenOnLine takes from the envelope's split (nearCentreOf) without waiting for its logarithm.
struct CrushLaw
{
    static constexpr double octavesPerDecibel = 0.16609640474436813; // k

    explicit CrushLaw (float crush)
    {
        const double share = crush * 0.36;
        const double thresholdOctaves = (-12.0 - share) * octavesPerDecibel;
        slope = 1.0 - 1.0 / (share + 4.0);
        kneeStart = thresholdOctaves - 1.5 * octavesPerDecibel;
        kneeEnd = thresholdOctaves + 1.5 * octavesPerDecibel;
        makeUp = crush * (0.24 * 64.0 * octavesPerDecibel) + 64.0 * 5.5849625007211562; // log2(1.5 * 32)
        lineSlope = 64.0 * slope;
        lineOffset = makeUp + lineSlope * thresholdOctaves;
        bend = lineSlope / (6.0 * octavesPerDecibel);
    }

    double exponentAt (double level) const
    {
        if (level <= kneeStart)
            return makeUp;
        if (level < kneeEnd)
        {
            const double into = level - kneeStart;
            return makeUp - bend * (into * into);
        }
        return lineOffset - lineSlope * level;
    }

    // The input driven by 2^(exponentAt(level) / 64) above the knee, from the envelope split as
    // 2^octaves (1 + r): the series' factor scales the input while the power is still on its way.
    Lanes drivenOnLine (detail::NearCentre envelope, Lanes input) const
    {
        return (input * detail::onePlusToThe (envelope.r, -slope)) * detail::exp2OfSixtyFourths (lineOffset - lineSlope * envelope.octaves);
    }

    // The reduction in dB behind an exponent: exactly 0 below the knee.
    float reductionAt (double exponent) const
    {
        return static_cast<float> ((makeUp - exponent) * (1.0 / (64.0 * octavesPerDecibel)));
    }

    double slope, kneeStart, kneeEnd, makeUp, lineSlope, lineOffset, bend;
};

} // namespace

DynamicsEngine::Frame DynamicsEngine::processShrike (float inLeft, float inRight, const float* p)
{
    if (parametersMoved)
    {
        detectorTimes.update (p[1], p[2], sampleRate);
        outputLevel.of (p[5]);
        // The tanh arrives without its 1 / 1.5, which the low-pass takes into its coefficients.
        auto& design = sections[(std::size_t) (2 * toneStage)];
        if (designSection (design, LowPass, p[4], toneQ, 0.0, sampleRate))
            stagePairs[(std::size_t) toneStage].takeWithInputGain (design, 1.0 / saturationDrive);
    }
    // The gain law floors the level at 1e-12, so it need not wait for the stored envelope's flush.
    const float peak = std::max (std::fabs (inLeft), std::fabs (inRight));
    const float followed = followEnvelopeUnflushed (envelope[0], peak, detectorTimes.attack, detectorTimes.release);
    envelope[0] = flushedEnvelope (followed);

    const CrushLaw law (p[0]);
    const detail::NearCentre split = detail::nearCentreOf (followed > 1e-12f ? followed : 1e-12f);
    const double level = detail::logOfNearCentre (split, 1.0);
    const double exponent = law.exponentAt (level);
    const Lanes input (inLeft, inRight);
    const Lanes driven = level < law.kneeEnd ? input * detail::exp2OfSixtyFourths (exponent) : law.drivenOnLine (split, input);
    const Lanes curve = tanhInLanesOfThirtySeconds (driven);
    const Lanes toned = stagePairs[(std::size_t) toneStage].filter (curve, static_cast<double> (outputLevel.gain));
    return { static_cast<float> (toned.first()), static_cast<float> (toned.second()), p[3] * 0.01f, law.reductionAt (exponent) };
}

} // namespace veksuite
