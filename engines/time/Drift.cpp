#include "CycleSine.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

#include <cmath>

// Drift: a single-sideband frequency shifter. The Hilbert pair gives each channel as an analytic
// signal (delayed by 64 samples, which is also the dry path); multiplying it by a complex carrier
// moves every frequency by Shift + Fine (+ Stereo offset on the right). Ring blend fades to the
// plain product with the carrier's cosine, which keeps both sidebands.
namespace veksuite
{

inline StereoPair TimeEngine::drift (StereoPair x, StereoPair& dry, const float* p)
{
    const float shift = p[0], fine = p[1], ring = p[2], stereo = p[3], output = p[4];
    const float gain = static_cast<float> (outputGainFor (output));

    const float input[2] = { x.left, x.right };
    float re[2], im[2];
    hilbert.process (input, re, im);

    float wet[2];
    for (int c = 0; c < 2; ++c)
    {
        double& phase = shifterPhases[(std::size_t) c];
        advancePhase (phase, shift + fine + (c == 1 ? stereo : 0.0f), sampleRate);
        const float u = re[c] * static_cast<float> (cosCycles (phase));
        wet[c] = ((u - im[c] * static_cast<float> (sinCycles (phase))) * (1.0f - ring) + u * ring) * gain;
    }
    dry = { re[0], re[1] };
    return { wet[0], wet[1] };
}

template void TimeEngine::frame<&TimeEngine::drift> (float&, float&, const float*);

} // namespace veksuite
