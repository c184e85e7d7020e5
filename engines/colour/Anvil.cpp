#include "AnvilDrive.h"
#include "ColourEngine.h"

// Anvil, three-stage guitar preamp: the tone stack, three cascaded tanh stages with a small bias
// in the second (cancelled at silence), and Presence as a low-pass from 4500 to 9500 Hz.
namespace veksuite
{

void ColourEngine::processAnvil (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        curve.gain = 0.4f * decibelGain (0);
        postFilter.setCutoff (4500.0 + 5000.0 * p[4], sampleRate);
    }

    toneStack (frame, 180.0);
    colour::driveAnvil (drive, frame.wet, curve.gain);
    for (int c = 0; c < 2; ++c)
        frame.wet[c] = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
    removeDc (frame);
}

} // namespace veksuite
