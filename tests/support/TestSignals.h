#pragma once

#include <cmath>
#include <cstdint>

// Deterministic programme-like test material and parameter automation, shared by the tests and
// the benchmarks. Everything is synthesised; nothing is read from files.

struct StereoFrame
{
    float left, right;
};

// Cycles through half-second scenes: retriggered noise bursts, a logarithmic sweep, silence,
// amplitude-modulated sines at the equaliser's band centres, a kick with hats, and quiet noise.
class Programme
{
public:
    Programme (double sampleRate, std::uint32_t seed) : rate (sampleRate), noiseState (seed * 2654435761u + 1u) {}

    StereoFrame next()
    {
        const double t = static_cast<double> (frame++) / rate;
        const int scene = static_cast<int> (t / 0.5) % 6;
        const double local = std::fmod (t, 0.5);
        switch (scene)
        {
            case 0:
            {
                const float envelope = 0.8f * static_cast<float> (std::exp (-std::fmod (local, 0.125) / 0.02));
                return { envelope * noise(), envelope * noise() };
            }
            case 1:
            {
                // 40 Hz to 16 kHz in half a second; phase is the integral of the instantaneous frequency.
                const double k = std::log (16000.0 / 40.0) / 0.5;
                const double phase = 2.0 * pi * 40.0 * (std::exp (k * local) - 1.0) / k;
                return { 0.7f * static_cast<float> (std::sin (phase)), 0.7f * static_cast<float> (std::sin (phase + 0.5)) };
            }
            case 2: return { 0.0f, 0.0f };
            case 3:
            {
                const double centres[4] = { 120.0, 600.0, 2800.0, 9000.0 };
                const double rates[4] = { 3.0, 5.0, 7.0, 11.0 };
                double sum = 0.0;
                for (int band = 0; band < 4; ++band)
                    sum += 0.25 * (0.5 + 0.5 * std::sin (2.0 * pi * rates[band] * t)) * std::sin (2.0 * pi * centres[band] * t);
                return { static_cast<float> (sum), static_cast<float> (0.8 * sum) };
            }
            case 4:
            {
                const double beat = std::fmod (local, 0.25);
                const double kick = 0.9 * std::exp (-beat / 0.06) * std::sin (2.0 * pi * 55.0 * beat * (1.0 + 2.0 * std::exp (-beat / 0.01)));
                const float hat = std::fmod (local + 0.125, 0.25) < 0.01 ? 0.3f * noise() : 0.0f;
                return { static_cast<float> (kick) + hat, static_cast<float> (kick) - hat };
            }
            default: return { 0.01f * noise(), 0.01f * noise() };
        }
    }

    // White noise in [-1, 1).
    float noise()
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        return static_cast<float> (noiseState * (1.0 / 2147483648.0) - 1.0);
    }

private:
    static constexpr double pi = 3.14159265358979323846;
    double rate;
    std::uint64_t frame = 0;
    std::uint32_t noiseState;
};

// Tidewater's eight parameters moving continuously as automation does, sometimes beyond their
// ranges and, rarely, not a number.
class MovingSettings
{
public:
    explicit MovingSettings (double sampleRate) : rate (sampleRate) {}

    const float* next()
    {
        const double t = static_cast<double> (frame) / rate;
        for (int band = 0; band < 4; ++band)
            values[band] = static_cast<float> (20.0 * std::sin (2.0 * pi * (0.3 + 0.17 * band) * t + band));
        values[4] = static_cast<float> (1.25 + 0.75 * std::sin (2.0 * pi * 0.21 * t));
        values[5] = static_cast<float> (2.7 + 2.3 * std::sin (2.0 * pi * 0.37 * t));
        values[6] = static_cast<float> (-30.0 + 20.0 * std::sin (2.0 * pi * 0.13 * t));
        values[7] = static_cast<float> (65.0 + 35.0 * std::cos (2.0 * pi * 0.09 * t));
        if (frame % 30011 == 30010)
            values[frame % 8] = std::nanf ("");
        ++frame;
        return values;
    }

private:
    static constexpr double pi = 3.14159265358979323846;
    double rate;
    std::uint64_t frame = 0;
    float values[8] {};
};
