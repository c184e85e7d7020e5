#pragma once

#include "CabinetConvolver.h"
#include "DelayLine.h"
#include "OnePole.h"

#include <array>
#include <vector>

// Boxwood (ProductId 53): the cabinet convolution, a low cut and a high cut, and two early
// reflections of the filtered cabinet signal read from a 100 ms room buffer (no feedback).
namespace veksuite
{

// The built-in cabinet: 256 taps of two decaying sines at the given rate, scaled so that the
// absolute taps sum to 1 / 0.45.
std::vector<float> defaultCabinetResponse (double sampleRate);

class Boxwood
{
public:
    // Sizes the room buffer and clears every state; the response stays.
    void prepare (double sampleRate);
    void setImpulseResponse (const std::vector<float>& samples) { convolver.setTaps (samples); }
    const std::vector<float>& impulseResponse() const { return convolver.taps(); }

    // One frame in place; p holds Low cut (Hz), High cut (Hz) and Room (0..1).
    void process (float& left, float& right, const float* p);

private:
    double sampleRate = 48000.0;
    CabinetConvolver convolver;
    colour::OnePoleCoefficient lowCut, highCut;
    std::array<float, 2> lowCutState {}, highCutState {};
    colour::DelayLine room;
    std::array<float, 2> firstReflection {}; // delay in samples per channel
    float secondReflection = 0.0f;
};

} // namespace veksuite
