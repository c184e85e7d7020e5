/*
 * Per frame the caller writes, reads the dry and shifted taps, then advances. A tap's delay is B +
 * phasor x W, with the second tap's phasor half a cycle on, and the static helpers supply the
 * crossfade and the ratio glide.
 */
#include "PitchShifter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace veksuite
{

void PitchShifter::prepare (double sampleRate)
{
    lines.resize ((int) (0.12 * sampleRate) + 4);
    silentFrames = 0;
    // The latency equals B + W / 2, so at phasor 0 the second tap, and at 0.5 the first, reads
    // exactly the dry sample.
    latencySamples = (int) (0.03 * sampleRate);
    windowLength = static_cast<float> (0.04 * sampleRate);
    baseDelay = static_cast<float> (0.01 * sampleRate);
}

void PitchShifter::write (float left, float right)
{
    // Kept an eighth of the float range inside its limit, so that interpolating between extreme
    // neighbours and summing the taps and voices cannot overflow; no real signal comes near.
    constexpr float limit = FLT_MAX / 8.0f;
    lines.write (0, std::clamp (left, -limit, limit));
    lines.write (1, std::clamp (right, -limit, limit));
    // Counting stops at the line length, which is all holdsOnlySilence needs.
    silentFrames = left == 0.0f && right == 0.0f ? std::min (silentFrames + 1, lines.length()) : 0;
}

float PitchShifter::dry (int c) const
{
    return lines.readWhole (c, latencySamples);
}

void PitchShifter::shifted (double phasor, float window, float (&out)[2]) const
{
    double other = phasor + 0.5;
    other -= std::floor (other);
    float first[2], second[2];
    lines.readFractionalPair (phasor * windowLength + baseDelay, first[0], first[1]);
    lines.readFractionalPair (other * windowLength + baseDelay, second[0], second[1]);
    for (int c = 0; c < 2; ++c)
        out[c] = first[c] * window + second[c] * (1.0f - window);
}

void PitchShifter::advance()
{
    lines.advance();
}

double PitchShifter::nextPhasor (double phasor, float ratio) const
{
    // At 48 kHz W is 1920. Ratio 2 lowers the phasor by 1/1920 a frame, so the delay shrinks by
    // one sample per frame and the tap reads twice as fast.
    const double moved = phasor + (1.0 - ratio) / windowLength;
    return moved - std::floor (moved);
}

float PitchShifter::glideTowards (float ratio, float target, float coefficient)
{
    const float next = ratio + (target - ratio) * coefficient;
    return next == ratio ? target : next;
}

float PitchShifter::crossfade (double phasor)
{
    return static_cast<float> (0.5 - 0.5 * std::cos (6.283185307179586476925286766559 * phasor));
}

} // namespace veksuite
