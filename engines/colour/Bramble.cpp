#include "ColourEngine.h"

// Bramble, cascaded fuzz: tanh into a steeper tanh, Bias making it asymmetric, then a Tone
// low-pass.
namespace veksuite
{

void ColourEngine::processBramble (Frame& frame, const float* p)
{
    if (parametersMoved)
        curve = { decibelGain (0), p[1], colour::tanhOf (3.0f * colour::tanhOf (p[1])), 1.0f, 1.0f };
    postFilter.setCutoff (p[2], sampleRate);

    const colour::CurveShape s = curve;
    drive.process (frame.wet, [s] (float u) { return 0.55f * (colour::tanhOf (3.0f * colour::tanhOf (s.gain * u + s.bias)) - s.offset); });
    for (int c = 0; c < 2; ++c)
        frame.wet[c] = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
    removeDc (frame);
}

} // namespace veksuite
