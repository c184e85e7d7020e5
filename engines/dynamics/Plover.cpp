#include "DynamicsEngine.h"
#include "FilterStage.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

// Plover: a split-band de-esser. A band-pass around Frequency feeds an 8:1 detector with a 6 dB
// knee; only the attenuated part of that band is taken out of the signal, so everything outside
// the band passes untouched. Listen crossfades to the detected band alone.
namespace veksuite
{

namespace
{
constexpr int bandStage = 0;
constexpr float detectorAttackMs = 0.25f;
constexpr float slope = 0.875f, kneeWidthDb = 6.0f;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processPlover (float inLeft, float inRight, const float* p)
{
    float band[2] = { inLeft, inRight };
    filterStage (bandStage, BandPass, p[0], p[4], band[0], band[1]);

    if (parametersMoved)
        detectorTimes.update (detectorAttackMs, p[5], sampleRate);
    const float detected = std::max (std::fabs (band[0]), std::fabs (band[1]));
    envelope[0] = followEnvelope (envelope[0], detected, detectorTimes.attack, detectorTimes.release);

    const float cut = std::min (kneeReduction (levelDbBase2 (envelope[0]) - p[1], slope, kneeWidthDb), p[2]);
    const float removed = 1.0f - (cut == 0.0f ? 1.0f : gainFromDbBase2 (-cut));

    const float listen = p[3];
    const float input[2] = { inLeft, inRight };
    float wet[2];
    for (int channel = 0; channel < 2; ++channel)
    {
        const float w = input[channel] - removed * band[channel];
        wet[channel] = w + (band[channel] - w) * listen;
    }
    return { wet[0], wet[1], p[6] * 0.01f, cut };
}

} // namespace veksuite
