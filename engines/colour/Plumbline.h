#pragma once

#include "PitchDetector.h"
#include "PitchShifter.h"

#include <array>

// Plumbline (ProductId 50): monophonic pitch correction. The detected note is snapped to the key
// and scale, and the shifter glides towards the correcting ratio with the Retune time.
namespace veksuite
{

class Plumbline
{
public:
    void prepare (double sampleRate);
    int latency() const { return shifter.latency(); }
    // One frame in place (the wet pair); dry receives the latency-aligned input. p holds Key,
    // Scale, Retune (ms) and Amount.
    void process (float& left, float& right, const float* p, float& dryLeft, float& dryRight);

    float detectedFrequency() const { return detector.frequency(); }
    float ratio() const { return smoothedRatio; }

private:
    double sampleRate = 48000.0;
    PitchDetector detector;
    PitchShifter shifter;
    float smoothedRatio = 1.0f;
    double phasor = 0.0;
    float retuneMs = -1.0f, retuneCoefficient = 0.0f;
    // The correcting ratio changes only with the detection, the rounded Key and Scale, and Amount.
    std::array<float, 4> targetFrom {};
    float target = 1.0f;
};

} // namespace veksuite
