#include "ColourEngine.h"

// Lodestone, frequency-dependent saturation: the part below 180 Hz is raised by Low emphasis
// before a tanh drive, so lows saturate first; Damping low-passes the result.
namespace veksuite
{

void ColourEngine::processLodestone (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain, 0.0f, std::sqrt (gain));
    }
    preFilter.setCutoff (180.0, sampleRate);
    postFilter.setCutoff (p[2], sampleRate);
    const float emphasis = decibelGain (1) - 1.0f;

    for (int c = 0; c < 2; ++c)
    {
        const float x = frame.wet[c];
        frame.wet[c] = x + emphasis * colour::lowPass (filters[c].pre, x, preFilter.step);
    }
    drive.process (frame.wet, colour::BiasedTanh { curve });
    for (int c = 0; c < 2; ++c)
        frame.wet[c] = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
    removeDc (frame);
}

} // namespace veksuite
