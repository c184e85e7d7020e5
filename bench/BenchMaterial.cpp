/*
 * Builds the benchmarks' stereo test buffers at 48 kHz and defines the two Tidewater settings
 * arrays that the benches pair with them. Each builder appends one sample per frame to both
 * channels, so N frames give N samples in each channel.
 */
#include "BenchMaterial.h"
#include "support/TestSignals.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
} // namespace

const float tidewaterDefaults[8] = { -6, -6, -6, -6, 1, 1, -24, 100 };
const float tidewaterDeep[8] = { -12, -9, 9, -12, 1, 1.4f, -30, 100 };

StereoBuffer quietMaterial (int frames)
{
    Programme noise (rate, 1);
    StereoBuffer buffer;
    for (int i = 0; i < frames; ++i)
    {
        // noise() is called once for each channel in every frame, so the two channels take
        // alternate draws from the same generator.
        buffer.left.push_back (0.001f * noise.noise());
        buffer.right.push_back (0.001f * noise.noise());
    }
    return buffer;
}

StereoBuffer movingMaterial (int frames)
{
    const double centres[4] = { 120.0, 600.0, 2800.0, 9000.0 };
    const double modulation[4] = { 3.1, 4.3, 5.7, 6.9 };
    StereoBuffer buffer;
    for (int i = 0; i < frames; ++i)
    {
        // t is in seconds; for example, frame 24000 gives t = 0.5.
        const double t = i / rate;
        double sum = 0.0;
        // Each band's amplitude 0.2 × (1 + 0.5 sin) swings between 0.1 and 0.3 at its own rate, so
        // the four-band sum stays within ±1.2.
        for (int band = 0; band < 4; ++band)
            sum += 0.2 * (1.0 + 0.5 * std::sin (2.0 * pi * modulation[band] * t)) * std::sin (2.0 * pi * centres[band] * t);
        buffer.left.push_back (static_cast<float> (sum));
        // The right channel is the same sum at 0.9 of the level.
        buffer.right.push_back (static_cast<float> (0.9 * sum));
    }
    return buffer;
}
