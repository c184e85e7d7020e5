#include "ColourEngine.h"

// Capstan, master tape: a tanh drive whose Softness widens the knee, then a head bump (the part
// below 90 Hz raised by Head bump) and High trim on the part above 6500 Hz.
namespace veksuite
{

void ColourEngine::processCapstan (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain * p[3], 0.0f, p[3] * std::sqrt (gain));
    }
    preFilter.setCutoff (90.0, sampleRate);
    postFilter.setCutoff (6500.0, sampleRate);
    const float bump = decibelGain (1) - 1.0f;
    const float air = decibelGain (2) - 1.0f;

    drive.process (frame.wet, colour::BiasedTanh { curve });
    for (int c = 0; c < 2; ++c)
    {
        const float d = frame.wet[c];
        const float z = colour::lowPass (filters[c].pre, d, preFilter.step);
        const float l = colour::lowPass (filters[c].post, d, postFilter.step);
        frame.wet[c] = d + (d - l) * air + bump * z;
    }
    removeDc (frame);
}

} // namespace veksuite
