/*
 * Per frame the detector hears the input, and the target ratio is rebuilt only when its inputs
 * change. The glided ratio moves the shifter's phasor, and the output is the shifted taps or, with
 * the ratio near 1, the dry read.
 */
#include "Plumbline.h"

#include <cmath>

namespace veksuite
{

void Plumbline::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    detector.prepare (sampleRate);
    shifter.prepare (sampleRate);
    smoothedRatio = 1.0f;
    phasor = 0.0;
    retuneMs = -1.0f;
    // Detected frequencies are never negative, so the first frame always rebuilds the target.
    targetFrom.fill (-1.0f);
}

void Plumbline::process (float& left, float& right, const float* p, float& dryLeft, float& dryRight)
{
    detector.push (left, right);
    const float frequency = detector.frequency();
    const std::array<float, 4> from { frequency, std::round (p[0]), std::round (p[1]), p[3] };
    if (from != targetFrom)
    {
        targetFrom = from;
        target = 1.0f;
        if (frequency > 0.0f)
        {
            const float note = 69.0f + 12.0f * std::log2 (frequency / 440.0f);
            // 450 Hz is note 69.39. A chromatic snap to 69 with Amount 1 gives 2^(-0.389 / 12) =
            // 0.978, and 450 x 0.978 = 440.
            target = std::exp2 ((snapToScale (note, from[1], from[2]) - note) * p[3] / 12.0f);
        }
    }
    if (p[2] != retuneMs)
    {
        retuneMs = p[2];
        // The time constant is Retune ms; a Retune of 0 gives coefficient 1, an instant jump.
        retuneCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (retuneMs * 0.001 * sampleRate)));
    }
    smoothedRatio = PitchShifter::glideTowards (smoothedRatio, target, retuneCoefficient);
    phasor = shifter.nextPhasor (phasor, smoothedRatio);

    shifter.write (left, right);
    // Over silent lines the phasor restarts at 0, where the second tap reads exactly at the
    // latency: nothing is heard of it, and the next correction starts from the dry signal.
    if (shifter.holdsOnlySilence())
        phasor = 0.0;
    dryLeft = shifter.dry (0);
    dryRight = shifter.dry (1);
    if (std::abs (smoothedRatio - 1.0f) < 1e-4f)
    {
        left = dryLeft;
        right = dryRight;
    }
    else
    {
        float wet[2];
        shifter.shifted (phasor, PitchShifter::crossfade (phasor), wet);
        left = wet[0];
        right = wet[1];
    }
    shifter.advance();
}

} // namespace veksuite
