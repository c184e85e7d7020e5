#pragma once

#include "OnePole.h"

#include <array>

// Lumen (ProductId 49): a vocal enhancer. One envelope of both channels drives a compressor whose
// threshold falls and make-up rises with Front; a Weight boost below the body frequency and a
// Clarity boost above 3500 Hz are added to the signal before the gain.
namespace veksuite
{

class Lumen
{
public:
    void prepare (double sampleRate);
    // One frame in place; p holds Front (0..1), Clarity (dB), Weight (dB), Body frequency (Hz).
    void process (float& left, float& right, const float* p);

private:
    double sampleRate = 48000.0;
    float attack = 0.0f, release = 0.0f; // envelope coefficients
    float envelope = 0.0f;
    colour::OnePoleCoefficient body, presence;
    std::array<float, 2> bodyState {}, presenceState {};
    float clarityDb = 0.0f, weightDb = 0.0f;
    float clarityGain = 0.0f, weightGain = 0.0f; // 10^(dB / 20) - 1
};

} // namespace veksuite
