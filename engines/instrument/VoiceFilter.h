#pragma once

#include <algorithm>
#include <cmath>

// The voices' resonant low-pass: a zero-delay-feedback state-variable filter. Its coefficient
// depends only on cutoff and rate, so it is recomputed only when the cutoff moves.
namespace veksuite
{

struct VoiceFilter
{
    float s1 = 0.0f, s2 = 0.0f;
    double cutoff = -1.0, g = 0.0;
    float resonance = -1.0f;
    double scale = 0.0, inputScale = 0.0; // 1 / (1 + g (g + k)) and g times that

    // Resonance 0 gives k = 2 (no peak), 1 gives k = 0.15.
    void tune (double newCutoff, float newResonance, double sampleRate)
    {
        if (newCutoff == cutoff && newResonance == resonance)
            return;
        if (newCutoff != cutoff)
            g = std::tan (std::min (0.42 * sampleRate, std::max (10.0, newCutoff)) * 3.14159265358979323846 / sampleRate);
        cutoff = newCutoff;
        resonance = newResonance;
        const double k = 2.0 - 1.85 * static_cast<double> (newResonance);
        scale = 1.0 / (1.0 + g * (g + k));
        inputScale = g * scale;
    }

    // One sample through the filter as last tuned.
    float step (float x)
    {
        // The input enters by one multiplication and one addition: the states' part does not
        // wait for it.
        const double v1 = (s1 - g * s2) * scale + inputScale * x;
        const double v2 = s2 + g * v1;
        s1 = static_cast<float> (2.0 * v1 - s1);
        s2 = static_cast<float> (2.0 * v2 - s2);
        return static_cast<float> (v2);
    }

    float process (float x, double newCutoff, float newResonance, double sampleRate)
    {
        tune (newCutoff, newResonance, sampleRate);
        return step (x);
    }
};

} // namespace veksuite
