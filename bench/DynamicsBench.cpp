#include "BenchMaterial.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <string>
#include <vector>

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

// Products 2..10 on loud, moving material with settings that keep them reducing: knobs still, and
// with one knob (a time constant or threshold, whichever costs the most to follow) moved on every
// frame. Condor has a row per look-ahead length: its window maximum must cost the same for each.
namespace
{
struct ReducingRow
{
    const char* name;
    int productId;
    std::vector<float> values;
    int automatedRow;
};

const ReducingRow reducingRows[] = {
    { "Kestrel", 2, { 12, 0.2f, 100, 4, -6, 0.25f, 100 }, 1 },
    { "Harrier", 3, { -30, 4, 10, 200, 80, 6, 0, 100 }, 0 },
    { "Osprey", 4, { 6, -24, 400, 0, 20, 0.3f, -3, 100 }, 4 },
    { "Shrike", 5, { 60, 3, 250, 50, 8000, 0 }, 1 },
    { "Starling", 6, { 6, -6, 50, 100, 0, 100 }, 3 },
    { "Heron", 7, { -12, 60, 20, 100, 1, 6, 8, 100 }, 0 },
    { "Plover", 8, { 9000, -40, 9, 0, 1, 70, 100 }, 0 },
    { "Condor1ms", 9, { -6, 1, 100, 6, 100 }, 2 },
    { "Condor5ms", 9, { -6, 5, 100, 6, 100 }, 2 },
    { "Condor10ms", 9, { -6, 10, 100, 6, 100 }, 2 },
    { "Merlin", 10, { 180, 3500, -30, -30, -30, 3, 0, 100 }, 2 },
};

// Like runDynamics, with one row moving up and down by 10 % every frame.
void runAutomated (benchmark::State& state, const ReducingRow& row, const StereoBuffer& material)
{
    veksuite::DynamicsEngine engine (row.productId);
    engine.prepare (48000.0, 512);
    auto values = row.values;
    const float base = values[(size_t) row.automatedRow];
    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                values[(size_t) row.automatedRow] = base * (0.9f + 0.2f * static_cast<float> (i % 480) / 480.0f);
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values.data());
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

const bool reducingRowsRegistered = [] {
    static const StereoBuffer material = movingMaterial (blockFrames);
    for (const auto& row : reducingRows)
    {
        benchmark::RegisterBenchmark ((std::string (row.name) + "Reducing").c_str(), [&row] (benchmark::State& state) {
            runDynamics (state, row.productId, material, row.values.data());
        })->UseManualTime();
        benchmark::RegisterBenchmark ((std::string (row.name) + "Automated").c_str(), [&row] (benchmark::State& state) {
            runAutomated (state, row, material);
        })->UseManualTime();
    }
    return true;
}();
} // namespace
