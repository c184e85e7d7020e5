#include "ColourEngine.h"

// Keepsake, cassette: the tape read with Age deepening the flutter, a tanh drive pushed by Age,
// a low-pass at Bandwidth narrowed by Age, and hiss.
namespace veksuite
{

void ColourEngine::processKeepsake (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain * (1.0f + p[1]), 0.0f, std::sqrt (gain));
    }
    postFilter.setCutoff (p[4] * (1.0f - 0.4f * p[1]), sampleRate);

    readTape (frame, (0.3f + p[1]) * p[3]);
    drive.process (frame.wet, colour::BiasedTanh { curve });
    for (int c = 0; c < 2; ++c)
    {
        const float l = colour::lowPass (filters[c].post, frame.wet[c], postFilter.step);
        frame.wet[c] = l + noise.next() * p[2] * 0.003f;
    }
    removeDc (frame);
}

} // namespace veksuite
