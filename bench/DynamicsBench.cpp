#include "BenchMaterial.h"
#include "engines/dynamics/DynamicsEngine.h"

// The Dynamics engine's process() per frame at 48 kHz stereo.
namespace
{
constexpr int blockFrames = 4800;

void runDynamics (benchmark::State& state, int productId, const StereoBuffer& material, const float* values)
{
    veksuite::DynamicsEngine engine (productId);
    engine.prepare (48000.0, 512);
    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values);
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

void TidewaterIdle (benchmark::State& state) { runDynamics (state, 17, quietMaterial (blockFrames), tidewaterDefaults); }
void TidewaterAllBandsMoving (benchmark::State& state) { runDynamics (state, 17, movingMaterial (blockFrames), tidewaterDeep); }
} // namespace

BENCHMARK (TidewaterIdle)->UseManualTime();
BENCHMARK (TidewaterAllBandsMoving)->UseManualTime();
