#include "ColourEngine.h"

// Bedrock, bass preamp: the tone stack split at 120 Hz and a tanh drive; no post filter.
namespace veksuite
{

void ColourEngine::processBedrock (Frame& frame, const float*)
{
    if (parametersMoved)
    {
        const float gain = decibelGain (0);
        curve = colour::biasedTanhShape (gain, 0.0f, std::sqrt (gain));
    }

    toneStack (frame, 120.0);
    drive.process (frame.wet, colour::BiasedTanh { curve });
    removeDc (frame);
}

} // namespace veksuite
