#include "ColourEngine.h"

// Anvil, three-stage guitar preamp: the tone stack, three cascaded tanh stages with a small bias
// in the second (cancelled at silence), and Presence as a low-pass from 4500 to 9500 Hz.
namespace veksuite
{

void ColourEngine::processAnvil (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        curve = { 0.4f * decibelGain (0), 0.08f, colour::tanhOf (0.08f), 1.0f, 1.0f };
        postFilter.setCutoff (4500.0 + 5000.0 * p[4], sampleRate);
    }

    toneStack (frame, 180.0);
    const colour::CurveShape s = curve;
    drive.process (frame.wet, [s] (float u) {
        return 0.55f * colour::tanhOf (1.5f * (colour::tanhOf (2.0f * colour::tanhOf (s.gain * u) + s.bias) - s.offset));
    });
    for (int c = 0; c < 2; ++c)
        frame.wet[c] = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
    removeDc (frame);
}

} // namespace veksuite
