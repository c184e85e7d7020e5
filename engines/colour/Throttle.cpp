#include "ColourEngine.h"

// Throttle, console: Input gain, Tone as a pre-emphasis of the part above 1500 Hz, and an atan
// drive; no post filter.
namespace veksuite
{

void ColourEngine::processThrottle (Frame& frame, const float*)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (2);
        curve = { gain, 0.0f, 0.0f, std::sqrt (gain), 1.0f };
    }
    preFilter.setCutoff (1500.0, sampleRate);
    const float input = decibelGain (0);
    const float tone = decibelGain (1) - 1.0f;

    for (int c = 0; c < 2; ++c)
    {
        const float v = frame.wet[c] * input;
        const float l = colour::lowPass (filters[c].pre, v, preFilter.step);
        frame.wet[c] = v + tone * (v - l);
    }
    const colour::CurveShape s = curve;
    drive.process (frame.wet, [s] (float u) { return colour::atanOf (s.gain * u) / s.scale; });
    removeDc (frame);
}

} // namespace veksuite
