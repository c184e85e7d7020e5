#include "BenchSupport.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "support/TestSignals.h"

#include <cmath>

// The Dynamics engine's process() per frame at 48 kHz stereo.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockFrames = 4800;
constexpr double pi = 3.14159265358979323846;

// Quiet noise far below Tidewater's threshold: every band idle.
StereoBuffer quietMaterial()
{
    Programme noise (rate, 1);
    StereoBuffer buffer;
    for (int i = 0; i < blockFrames; ++i)
    {
        buffer.left.push_back (0.001f * noise.noise());
        buffer.right.push_back (0.001f * noise.noise());
    }
    return buffer;
}

// Four sines at the band centres, amplitude-modulated so that every band's level keeps moving
// inside the window between the threshold and full range: all four gains change every frame.
StereoBuffer movingMaterial()
{
    const double centres[4] = { 120.0, 600.0, 2800.0, 9000.0 };
    const double modulation[4] = { 3.1, 4.3, 5.7, 6.9 };
    StereoBuffer buffer;
    for (int i = 0; i < blockFrames; ++i)
    {
        const double t = i / rate;
        double sum = 0.0;
        for (int band = 0; band < 4; ++band)
            sum += 0.2 * (1.0 + 0.5 * std::sin (2.0 * pi * modulation[band] * t)) * std::sin (2.0 * pi * centres[band] * t);
        buffer.left.push_back (static_cast<float> (sum));
        buffer.right.push_back (static_cast<float> (0.9 * sum));
    }
    return buffer;
}

void runDynamics (benchmark::State& state, int productId, const StereoBuffer& material, const float* values)
{
    veksuite::DynamicsEngine engine (productId);
    engine.prepare (rate, 512);
    FrameClock clock (state);
    for (auto _ : state)
    {
        for (int i = 0; i < blockFrames; ++i)
        {
            float left = material.left[(size_t) i], right = material.right[(size_t) i];
            engine.process (left, right, values);
            benchmark::DoNotOptimize (left);
            benchmark::DoNotOptimize (right);
        }
        clock.add (blockFrames);
    }
}

const float tidewaterDefaults[8] = { -6, -6, -6, -6, 1, 1, -24, 100 };
const float tidewaterDeep[8] = { -12, -9, 9, -12, 1, 1.4f, -30, 100 };

void TidewaterIdle (benchmark::State& state) { runDynamics (state, 17, quietMaterial(), tidewaterDefaults); }
void TidewaterAllBandsMoving (benchmark::State& state) { runDynamics (state, 17, movingMaterial(), tidewaterDeep); }
} // namespace

BENCHMARK (TidewaterIdle);
BENCHMARK (TidewaterAllBandsMoving);
