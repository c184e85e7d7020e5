#include "ColourEngine.h"

// Cinder, asymmetric tube: a tanh drive with Asymmetry as its bias, then Tone tilts the part above
// 3000 Hz up or down.
namespace veksuite
{

void ColourEngine::processCinder (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain, p[1], std::sqrt (gain));
    }
    postFilter.setCutoff (3000.0, sampleRate);

    drive.process (frame.wet, colour::BiasedTanh { curve });
    for (int c = 0; c < 2; ++c)
    {
        const float d = frame.wet[c];
        const float l = colour::lowPass (filters[c].post, d, postFilter.step);
        frame.wet[c] = d + (d - l) * p[2] * 0.75f;
    }
    removeDc (frame);
}

} // namespace veksuite
