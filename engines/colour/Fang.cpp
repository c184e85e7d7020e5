#include "ColourEngine.h"

// Fang, diode clipper: an exponential knee, full on the positive side and scaled by Symmetry on the
// negative side, then a Tone low-pass.
namespace veksuite
{

void ColourEngine::processFang (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = { gain, 0.0f, 0.0f, std::sqrt (gain), p[1] };
    }
    postFilter.setCutoff (p[2], sampleRate);

    // d >= 0: 1 - exp(-d); d < 0: -Symmetry (1 - exp(d / Symmetry)); as expm1 for precision near 0.
    const colour::CurveShape s = curve;
    drive.process (frame.wet, [s] (float u) {
        const float d = s.gain * u;
        const bool positive = d >= 0.0f;
        const float e = colour::expMinusOne (positive ? -d : d / s.shape);
        return (positive ? -e : s.shape * e) / s.scale;
    });
    for (int c = 0; c < 2; ++c)
        frame.wet[c] = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
    removeDc (frame);
}

} // namespace veksuite
