#include "DemoProgramme.h"

#include <cmath>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double beat = 0.5; // 120 beats per minute

struct Noise
{
    juce::Random random { 1717 };
    float next() { return random.nextFloat() * 2.0f - 1.0f; }
};

// One-pole high-pass, for the hats and the sibilance.
struct HighPass
{
    double coefficient, previousInput = 0.0, output = 0.0;
    HighPass (double cutoff, double sampleRate) : coefficient (std::exp (-2.0 * pi * cutoff / sampleRate)) {}
    double process (double x)
    {
        output = coefficient * (output + x - previousInput);
        previousInput = x;
        return output;
    }
};

// A sine whose pitch falls from 150 Hz to 50 Hz within a few tens of milliseconds; the phase is
// the integral of that frequency.
double kick (double t)
{
    const double phase = 2.0 * pi * (50.0 * t + 100.0 * 0.03 * (1.0 - std::exp (-t / 0.03)));
    return 0.9 * std::exp (-t / 0.25) * std::sin (phase);
}

// A minor-key bass line, one note per beat, in Hz.
double bassFrequency (int beatIndex)
{
    static const double notes[] = { 55.0, 55.0, 65.41, 73.42, 55.0, 82.41, 73.42, 65.41 };
    return notes[beatIndex % 8];
}
} // namespace

juce::AudioBuffer<float> makeDemoProgramme (double sampleRate, double seconds)
{
    const int frames = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, frames);
    Noise noise;
    HighPass hatFilter (7000.0, sampleRate), sibilanceFilter (5000.0, sampleRate), snareFilter (1500.0, sampleRate);
    double bassPhase = 0.0;

    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const int beatIndex = static_cast<int> (t / beat);
        const double inBeat = t - beatIndex * beat;
        const double inEighth = std::fmod (t, beat / 2.0);

        const double kickSample = kick (inBeat);
        const double snareSample = beatIndex % 2 == 1
                                     ? std::exp (-inBeat / 0.12) * (0.45 * snareFilter.process (noise.next()) + 0.25 * std::sin (2.0 * pi * 185.0 * inBeat))
                                     : snareFilter.process (0.0);
        const double hat = 0.25 * std::exp (-inEighth / 0.025) * hatFilter.process (noise.next());

        bassPhase += 2.0 * pi * bassFrequency (beatIndex) / sampleRate;
        const double bass = 0.35 * std::tanh (2.0 * std::sin (bassPhase)) * (1.0 - std::exp (-inBeat / 0.01));

        // A sibilant "s" on the offbeat of every second bar half: 160 ms of bright noise.
        const double inBar = std::fmod (t, 4.0 * beat);
        const double sibilance = inBar > 1.25 && inBar < 1.41 ? 0.5 * std::sin (pi * (inBar - 1.25) / 0.16) * sibilanceFilter.process (noise.next())
                                                              : sibilanceFilter.process (0.0);

        const double centre = kickSample + snareSample + bass + sibilance;
        buffer.setSample (0, i, static_cast<float> (0.55 * (centre + 0.8 * hat)));
        buffer.setSample (1, i, static_cast<float> (0.55 * (centre + 1.2 * hat)));
    }
    return buffer;
}
