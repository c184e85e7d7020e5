/*
 * A peak envelope of both channels sets one gain. Each channel adds two boosts to itself before
 * taking that gain: the Weight share of a low-pass at Body, and the Clarity share of its part
 * above 3500 Hz.
 */
#include "Lumen.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

void Lumen::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // One-pole coefficients with time constants of 6 ms for attack and 180 ms for release.
    attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.006 * sampleRate)));
    release = static_cast<float> (1.0 - std::exp (-1.0 / (0.18 * sampleRate)));
    envelope = 0.0f;
    bodyState = {};
    presenceState = {};
    presence.setCutoff (3500.0, sampleRate);
    clarityDb = weightDb = 0.0f;
    clarityGain = weightGain = 0.0f;
}

void Lumen::process (float& left, float& right, const float* p)
{
    const float front = p[0];
    if (p[1] != clarityDb || p[2] != weightDb)
    {
        clarityDb = p[1];
        weightDb = p[2];
        clarityGain = std::pow (10.0f, clarityDb / 20.0f) - 1.0f;
        weightGain = std::pow (10.0f, weightDb / 20.0f) - 1.0f;
    }

    const float peak = std::max (std::abs (left), std::abs (right));
    envelope += (envelope < peak ? attack : release) * (peak - envelope);
    envelope = std::isfinite (envelope) ? colour::flushed (envelope) : 0.0f;
    // 20 log10(e) and 10^(dB / 20) through the base-2 functions, which cost half as much.
    constexpr float log10Of2 = 0.30102999566f, log2Of10 = 3.32192809489f;
    const float level = 20.0f * (log10Of2 * std::log2 (std::max (1e-9f, envelope))) + 24.0f * front;
    // Above level 0 the gain falls by 0.6 x Front dB per dB. Front 1 and an envelope of 0.1 give
    // level 4 and a gain of 3 - 2.4 = 0.6 dB. Front 0 gives unity gain.
    const float gain = std::exp2 (log2Of10 * (front * (3.0f - 0.6f * std::max (0.0f, level)) * 0.05f));

    body.setCutoff (p[3], sampleRate);
    float* channel[2] = { &left, &right };
    for (std::size_t c = 0; c < 2; ++c)
    {
        const float x = *channel[c];
        const float b = colour::lowPass (bodyState[c], x, body.step);
        const float l = colour::lowPass (presenceState[c], x, presence.step);
        float wet = (weightGain * b + x + (x - l) * clarityGain) * gain;
        if (! std::isfinite (wet))
        {
            // Clears both filter states so that a single overflow does not persist.
            bodyState[c] = presenceState[c] = wet = 0.0f;
        }
        *channel[c] = wet;
    }
}

} // namespace veksuite
