#include "ColourEngine.h"

// The amplifier products' tone stack: the input split at `split` and at 2200 Hz into lows, mids
// and highs, each scaled by its row's gain (rows 1, 2 and 3) and summed.
namespace veksuite
{

void ColourEngine::toneStack (Frame& frame, double split)
{
    if (parametersMoved) // the split and the rate change only with a new product or a prepare
    {
        preFilter.setCutoff (split, sampleRate);
        midFilter.setCutoff (2200.0, sampleRate);
    }
    const float low = decibelGain (1), mid = decibelGain (2), high = decibelGain (3);
    for (int c = 0; c < 2; ++c)
    {
        const float x = frame.wet[c];
        const float lo = colour::lowPass (filters[c].pre, x, preFilter.step);
        const float m = colour::lowPass (filters[c].mid, x, midFilter.step);
        frame.wet[c] = (x - m) * high + (m - lo) * mid + lo * low;
    }
}

} // namespace veksuite
