#pragma once

#include "DelayLine.h"

// The delay lines of the pitch products: per channel 120 ms of input with one shared write
// index, the latency-aligned dry read 30 ms back, and the two-tap shifter. Each voice of a shifter
// moves a phasor through a 40 ms window above a 10 ms base delay; two taps half a window apart
// are crossfaded with a raised cosine so each tap is silent where its delay jumps.
namespace veksuite
{

class PitchShifter
{
public:
    // Sizes and clears the lines (before any other call); latency trunc(0.03 x sampleRate).
    void prepare (double sampleRate);
    int latency() const { return latencySamples; }

    // Writes one frame at the write index.
    void write (float left, float right);
    // The input of channel c latency frames ago.
    float dry (int c) const;
    // Both taps of a voice at the phasor, crossfaded, for each channel; window is
    // 0.5 - 0.5 cos(2 pi phasor).
    void shifted (double phasor, float window, float (&out)[2]) const;
    // After both channels: the write index moves on.
    void advance();
    // Whether every sample in the lines is silence, so that no tap can be heard whatever its phasor.
    bool holdsOnlySilence() const { return silentFrames >= lines.length(); }

    // A voice's phasor moved by (1 - ratio) / W and wrapped into [0, 1).
    double nextPhasor (double phasor, float ratio) const;
    static float crossfade (double phasor);
    // One step of a ratio's one-pole glide; once float rounding makes the step vanish short of the
    // target, the ratio lands on it instead of stalling up to a cent away.
    static float glideTowards (float ratio, float target, float coefficient);

private:
    colour::DelayLine lines;
    int silentFrames = 0; // frames of exact silence written in a row
    int latencySamples = 0;
    float windowLength = 0.0f, baseDelay = 0.0f; // W and B in samples
};

} // namespace veksuite
