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

    // One frame in place; p holds Low cut (Hz), High cut (Hz) and Room (0..1). The cut filters'
    // coefficients are looked at only when the parameters moved since the last frame.
    void process (float& left, float& right, const float* p, bool parametersMoved);

private:
    double sampleRate = 48000.0;
    CabinetConvolver convolver;
    colour::OnePoleCoefficient lowCut, highCut;
    std::array<float, 2> lowCutState {}, highCutState {};
    colour::DelayLine room;
    // A reflection's delay D as the whole ceil(D) and the fraction ceil(D) - D: the room buffer read
    // at D without the position arithmetic of a general fractional read.
    struct Reflection
    {
        int whole = 1;
        double fraction = 0.0;
        float read (const colour::DelayLine& line, int channel) const { return line.readBetween (channel, whole, fraction); }
    };
    std::array<Reflection, 2> firstReflection {}; // 23 ms left, 31 ms right
    Reflection secondReflection;                   // 47 ms
};

} // namespace veksuite
