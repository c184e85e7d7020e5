#pragma once

#include "CycleSine.h"

#include <algorithm>
#include <cmath>

// The small signal steps the Time products share: conversions, the damping low-pass, the
// decay-time loop gain, the LFO phase and the stereo width step. Coefficients are computed in
// double and applied to float signals.
namespace veksuite
{

constexpr double timePi = 3.14159265358979323846;

struct StereoPair
{
    float left, right;
};

// States below this magnitude are set to exactly 0, so tails end in silence without denormals.
inline float flushTiny (float value)
{
    return std::fabs (value) < 1e-25f ? 0.0f : value;
}

inline double msToSamples (double ms, double sampleRate)
{
    return ms * 0.001 * sampleRate;
}

// One-pole coefficient of the damping low-pass; the cutoff is held below 0.45 x sampleRate.
inline float dampingCoefficient (double cutoff, double sampleRate)
{
    return static_cast<float> (1.0 - std::exp (-2.0 * timePi * std::min (0.45 * sampleRate, cutoff) / sampleRate));
}

// One step of the damping low-pass on its state; returns the new (flushed) state.
inline float damp (float& state, float input, float coefficient)
{
    state = flushTiny (state + (input - state) * coefficient);
    return state;
}

// Gain per pass of a loop of delaySamples that falls by 60 dB in `seconds`, capped at 0.9995.
inline double decayGain (double delaySamples, double seconds, double sampleRate)
{
    return std::min (0.9995, std::pow (10.0, -3.0 * delaySamples / (seconds * sampleRate)));
}

// Brings a phase in cycles back into [0, 1) (phase - floor (phase)).
inline void wrapPhase (double& phase)
{
    if (phase >= 1.0 || phase < 0.0)
        phase -= std::floor (phase);
}

// Advances a phase in cycles by rateHz for one frame and keeps it in [0, 1).
inline void advancePhase (double& phase, double rateHz, double sampleRate)
{
    phase += rateHz / sampleRate;
    wrapPhase (phase);
}

// The cosine and sine of 2 pi x a phase that moves by a fixed step each frame, kept by turning
// them through the step's angle instead of evaluating them every frame. They are set afresh from
// the phase (by cosCycles and sinCycles, within 1e-13) every 4096 frames and whenever the step
// changes, so the rotation's rounding (about 1e-16 a frame) stays below 1e-12. The turn itself is
// made only once a new step has held for a frame: a step that moves every frame (an automated
// rate) costs just the phase's cosine and sine.
class PhaseRotor
{
public:
    struct Quadrature
    {
        double cos, sin;
    };

    // Call once per frame with the phase after its step (wrapped or not: only its angle counts).
    Quadrature follow (double phase, double step)
    {
        if (step == currentStep && --framesToAnchor > 0)
        {
            value = ahead();
            return value;
        }
        if (step == currentStep)
        {
            turn = { std::cos (2.0 * timePi * step), std::sin (2.0 * timePi * step) };
            framesToAnchor = anchorFrames;
        }
        else
        {
            currentStep = step;
            framesToAnchor = 0;
        }
        value = { cosCycles (phase), sinCycles (phase) };
        return value;
    }

    // The value the next follow() gives when its step stays and it turns (rather than setting the
    // value afresh from the phase).
    Quadrature ahead() const { return { value.cos * turn.cos - value.sin * turn.sin, value.sin * turn.cos + value.cos * turn.sin }; }

    // The next follow() sets the values from the phase.
    void reset() { framesToAnchor = 0; }

private:
    static constexpr int anchorFrames = 4096;
    double currentStep = 0.0;
    int framesToAnchor = 0;
    Quadrature turn { 1.0, 0.0 }, value { 1.0, 0.0 };
};

// Scales the side signal by width: 0 gives mono (both channels the mid), 1 leaves the pair.
inline StereoPair widened (StereoPair pair, float width)
{
    const float mid = (pair.left + pair.right) / 2.0f;
    const float side = (pair.left - pair.right) / 2.0f * width;
    return { mid + side, mid - side };
}

} // namespace veksuite
