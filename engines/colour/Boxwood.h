#pragma once

#include "CabinetConvolver.h"
#include "DelayLine.h"
#include "OnePole.h"

#include <array>
#include <cmath>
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
    // coefficients are looked at only when the parameters moved since the last frame. Inline in
    // the engine's frame, which calls it once per frame.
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

inline void Boxwood::process (float& left, float& right, const float* p, bool parametersMoved)
{
    float cabinet[2];
    convolver.process (left, right, cabinet[0], cabinet[1]);
    if (parametersMoved)
    {
        lowCut.setCutoff (p[0], sampleRate);
        highCut.setCutoff (p[1], sampleRate);
    }

    float* out[2] = { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        const float a = cabinet[c];
        float k = a - colour::lowPass (lowCutState[(std::size_t) c], a, lowCut.step);
        k = colour::lowPass (highCutState[(std::size_t) c], k, highCut.step);
        if (! std::isfinite (k)) // only after inputs near the float limit: start the filters afresh
            lowCutState[(std::size_t) c] = highCutState[(std::size_t) c] = k = 0.0f;
        room.write (c, k);
        const float e1 = firstReflection[(std::size_t) c].read (room, c);
        const float e2 = secondReflection.read (room, c);
        *out[c] = (e2 * 0.2f + e1 * 0.4f) * p[2] + k;
    }
    room.advance();
}

} // namespace veksuite
