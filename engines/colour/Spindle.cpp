#include "ColourEngine.h"

// Spindle, multitrack tape: the modulated tape read, a biased tanh drive, and a low-pass at
// 7000 + 250 x Speed Hz whose removed highs HF trim gives back (0 dB keeps only the low-pass).
namespace veksuite
{

void ColourEngine::processSpindle (Frame& frame, const float* p)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain, 0.2f * p[2], std::sqrt (gain));
    }
    postFilter.setCutoff (7000.0 + 250.0 * p[1], sampleRate);
    const float trim = decibelGain (4) - 1.0f;

    readTape (frame, p[3]);
    drive.process (frame.wet, colour::BiasedTanh { curve });
    for (int c = 0; c < 2; ++c)
    {
        const float d = frame.wet[c];
        const float l = colour::lowPass (filters[c].post, d, postFilter.step);
        frame.wet[c] = l + trim * (d - l);
    }
    removeDc (frame);
}

} // namespace veksuite
