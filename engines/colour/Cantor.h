#pragma once

#include "PitchDetector.h"
#include "PitchShifter.h"

#include <array>

// Cantor (ProductId 51): two harmony voices at scale-corrected intervals from the detected note,
// voice 0 leaning left and voice 1 right by Spread. The wet pair holds the voices only.
namespace veksuite
{

class Cantor
{
public:
    void prepare (double sampleRate);
    int latency() const { return shifter.latency(); }
    // One frame in place (the wet pair); dry receives the latency-aligned input. p holds Key,
    // Scale, Voice 1 and Voice 2 (semitones) and Spread.
    void process (float& left, float& right, const float* p, float& dryLeft, float& dryRight);

    float voiceRatio (int voice) const { return ratios[(std::size_t) voice]; }

private:
    PitchDetector detector;
    PitchShifter shifter;
    float glide = 0.0f; // the 20 ms smoothing of the voice ratios
    std::array<float, 2> ratios { 1.0f, 1.0f };
    std::array<double, 2> phasors {};
    // The voices' target ratios change only with the detection, the rounded Key and Scale, and
    // the intervals.
    std::array<float, 5> targetsFrom {};
    std::array<float, 2> targets { 1.0f, 1.0f };
};

} // namespace veksuite
