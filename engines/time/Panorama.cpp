#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Panorama: mid/side width with the side's lows (below Bass cutoff) folded to mono, an output
// gain and a balance.
namespace veksuite
{

inline StereoPair TimeEngine::panorama (StereoPair x, const float* p)
{
    const float width = p[0], bassMono = p[1], cutoff = p[2], rotation = p[3], output = p[4];

    // mid + side' is the input plus what the width and the bass fold change of the side, and
    // mid - side' the other input minus it: written so, width 1 with no folding returns the input
    // exactly, whatever the two channels' levels.
    const double side = (static_cast<double> (x.left) - x.right) / 2.0;
    const float bass = damp (generalStates[0], static_cast<float> (side), dampingFor (cutoff));
    const double change = side * (width - 1.0) - static_cast<double> (bass * bassMono) * width;

    const double gain = outputGainFor (output);
    return balanced ({ static_cast<float> ((x.left + change) * gain), static_cast<float> ((x.right - change) * gain) }, rotation);
}

template void TimeEngine::frame<&TimeEngine::panorama> (float&, float&, const float*);

} // namespace veksuite
