/*
 * Runs Cantor frame by frame. The detected pitch and the parameters set each voice's target ratio.
 * The ratios glide toward those targets, and the shifter reads each voice along its own phasor.
 * Spread then mixes the voices into the channels.
 */
#include "Cantor.h"

#include <cmath>

namespace veksuite
{

void Cantor::prepare (double sampleRate)
{
    detector.prepare (sampleRate);
    shifter.prepare (sampleRate);
    // One-pole step with a 20 ms time constant: at 48 kHz, 1 - exp(-1/960), about 0.00104 per
    // frame.
    glide = static_cast<float> (1.0 - std::exp (-1.0 / (0.02 * sampleRate)));
    ratios = { 1.0f, 1.0f };
    phasors = {};
    targetsFrom.fill (-100.0f);
}

void Cantor::process (float& left, float& right, const float* p, float& dryLeft, float& dryRight)
{
    detector.push (left, right);
    const float frequency = detector.frequency();
    const std::array<float, 5> from { frequency, std::round (p[0]), std::round (p[1]), p[2], p[3] };
    if (from != targetsFrom)
    {
        targetsFrom = from;
        // With no detected pitch the note is 60; 220 Hz gives 69 + 12 log2(0.5) = 57.
        const float note = frequency > 0.0f ? 69.0f + 12.0f * std::log2 (frequency / 440.0f) : 60.0f;
        for (std::size_t v = 0; v < 2; ++v)
            targets[v] = std::exp2 ((snapToScale (note + p[2 + v], from[1], from[2]) - note) / 12.0f);
    }
    shifter.write (left, right);
    // Over silent lines nothing is heard of the phasors: they restart at 0.
    if (shifter.holdsOnlySilence())
        phasors = {};
    dryLeft = shifter.dry (0);
    dryRight = shifter.dry (1);
    float voices[2][2]; // voice, channel
    for (std::size_t v = 0; v < 2; ++v)
    {
        ratios[v] = PitchShifter::glideTowards (ratios[v], targets[v], glide);
        phasors[v] = shifter.nextPhasor (phasors[v], ratios[v]);
        shifter.shifted (phasors[v], PitchShifter::crossfade (phasors[v]), voices[v]);
    }

    float* channel[2] = { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        float sum = 0.0f;
        for (int v = 0; v < 2; ++v)
            sum += voices[v][c] * (v == c ? 1.0f : 1.0f - p[4]);
        *channel[c] = 0.6f * sum;
    }
    shifter.advance();
}

} // namespace veksuite
