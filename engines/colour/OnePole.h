#pragma once

#include <cmath>

// The first-order filters of the Colour family: the one-pole low-pass (its coefficient cached so
// that exp() runs only when the cutoff or the rate changes) and the DC blocker. States are floats,
// coefficients doubles; every state is flushed to 0 below 1e-20 so decays end in exact silence.
namespace veksuite::colour
{

constexpr float flushBelow = 1.0e-20f;

inline float flushed (float state)
{
    return std::fabs (state) < flushBelow ? 0.0f : state;
}

// Low-pass coefficient 1 - a with a = exp(-2 pi fc / fs), the cutoff limited to 5 Hz .. 0.45 fs.
class OnePoleCoefficient
{
public:
    void setCutoff (double cutoffHz, double sampleRate)
    {
        if (cutoffHz == cutoff && sampleRate == rate)
            return;
        cutoff = cutoffHz;
        rate = sampleRate;
        step = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * std::fmin (0.45 * sampleRate, std::fmax (5.0, cutoffHz)) / sampleRate);
    }

    double step = 1.0;

private:
    double cutoff = -1.0, rate = 0.0;
};

// y += (1 - a) (x - y), evaluated as a y + (1 - a) x: the same in double precision up to its
// last bit, with the input's product off the chain that carries the state. Returns the new state.
inline float lowPass (float& state, float x, double step)
{
    state = flushed (static_cast<float> ((1.0 - step) * state + step * x));
    return state;
}

// y = x - previous x + 0.995 previous y: removes DC with a time constant of 200 samples.
struct DcBlocker
{
    float previousInput = 0.0f, previousOutput = 0.0f;

    float process (float x)
    {
        previousOutput = flushed (static_cast<float> ((x - previousInput) + 0.995 * previousOutput));
        previousInput = x;
        return previousOutput;
    }
};

} // namespace veksuite::colour
