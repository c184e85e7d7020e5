#pragma once

#include "engines/dynamics/DynamicsEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Measuring the Dynamics products from outside: steady tones and level steps, the reduction meter
// frame by frame, and the gains laws written out from their definitions, apart from the engine.
namespace dynamicsprobe
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

inline double amplitude (double dB) { return std::pow (10.0, dB / 20.0); }
inline double decibels (double linear) { return 20.0 * std::log10 (linear); }

// The soft knee: 0 below o = -W/2, quadratic inside, slope x o above; a hard knee for W <= 0.
inline double knee (double overshoot, double slope, double width)
{
    if (width <= 0.0)
        return slope * std::max (overshoot, 0.0);
    if (overshoot <= -width / 2.0)
        return 0.0;
    if (overshoot < width / 2.0)
        return slope * (overshoot + width / 2.0) * (overshoot + width / 2.0) / (2.0 * width);
    return slope * overshoot;
}

// Test tones. A sine at a quarter of the rate, started at 45 degrees, has the same magnitude
// (amplitude / sqrt 2) on every sample, so a peak or mean-square detector settles exactly on it.
enum class Tone
{
    Dc,
    QuarterRate,
};

inline float toneSample (Tone tone, double amplitudeLinear, long frame)
{
    if (tone == Tone::Dc)
        return static_cast<float> (amplitudeLinear);
    return static_cast<float> (amplitudeLinear * std::sin (pi / 2.0 * static_cast<double> (frame) + pi / 4.0));
}

// The level a detector settles on for a tone of the given peak amplitude in dB.
inline double detectedDb (Tone tone, double amplitudeDb)
{
    return tone == Tone::Dc ? amplitudeDb : amplitudeDb - decibels (std::sqrt (2.0));
}

struct Steady
{
    double reductionDb; // the meter on the last frame
    double gainDb[2];   // output over input energy per channel over the last tenth of a second
};

// Plays a tone (the right channel scaled by rightScale) for the given time and measures the end.
inline Steady playSteady (veksuite::DynamicsEngine& engine, const float* values, Tone tone, double amplitudeDb, double seconds,
                          double rightScale = 1.0)
{
    const long frames = static_cast<long> (seconds * rate), measured = static_cast<long> (0.1 * rate);
    double in[2] = {}, out[2] = {};
    for (long i = 0; i < frames; ++i)
    {
        const float x = toneSample (tone, amplitude (amplitudeDb), i);
        const float input[2] = { x, static_cast<float> (rightScale * x) };
        float left = input[0], right = input[1];
        engine.process (left, right, values);
        if (i >= frames - measured)
        {
            const float output[2] = { left, right };
            for (int c = 0; c < 2; ++c)
                in[c] += static_cast<double> (input[c]) * input[c], out[c] += static_cast<double> (output[c]) * output[c];
        }
    }
    return { engine.gainReduction(), { 10.0 * std::log10 (out[0] / in[0]), 10.0 * std::log10 (out[1] / in[1]) } };
}

// Gain in dB of a sine through both channels, from the energy of the second half of the run.
inline double sineGainDb (veksuite::DynamicsEngine& engine, const float* values, double frequency, float amplitudeLinear, double seconds = 1.0)
{
    const long frames = static_cast<long> (seconds * rate);
    double in = 0.0, out = 0.0;
    for (long i = 0; i < frames; ++i)
    {
        const float x = amplitudeLinear * static_cast<float> (std::sin (2.0 * pi * frequency * static_cast<double> (i) / rate));
        float left = x, right = x;
        engine.process (left, right, values);
        if (i >= frames / 2)
            in += static_cast<double> (x) * x, out += static_cast<double> (left) * left;
    }
    return 10.0 * std::log10 (out / in);
}

// The meter on every frame of a tone at one level after another (an amplitude of -inf dB is silence).
inline std::vector<float> meterOverSteps (veksuite::DynamicsEngine& engine, const float* values, Tone tone,
                                          std::initializer_list<std::pair<double, double>> levelsAndSeconds)
{
    std::vector<float> meter;
    long frame = 0;
    for (const auto& [levelDb, seconds] : levelsAndSeconds)
        for (long i = 0; i < static_cast<long> (seconds * rate); ++i, ++frame)
        {
            float left = std::isinf (levelDb) ? 0.0f : toneSample (tone, amplitude (levelDb), frame), right = left;
            engine.process (left, right, values);
            meter.push_back (engine.gainReduction());
        }
    return meter;
}

// Milliseconds from frame `from` until the meter first reaches `target` (moving up or down), or -1.
inline double millisecondsUntil (const std::vector<float>& meter, std::size_t from, double target)
{
    const bool rising = target > meter[from];
    for (std::size_t i = from; i < meter.size(); ++i)
        if (rising ? meter[i] >= target : meter[i] <= target)
            return static_cast<double> (i - from + 1) * 1000.0 / rate;
    return -1.0;
}

inline veksuite::DynamicsEngine prepared (int product, double sampleRate = rate)
{
    veksuite::DynamicsEngine engine (product);
    engine.prepare (sampleRate, 512);
    return engine;
}
} // namespace dynamicsprobe
