#include "BenchMaterial.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <cmath>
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

// The static equalisers, Janus, Spire and Vesper, each with its knobs still and with one knob
// moving on every frame (a triangle over its whole range, as fast automation would move it).
namespace
{
struct ProductRow
{
    const char* name;
    int productId;
    std::vector<float> values;
    int automatedRow;
    float low, high;
};

const ProductRow productRows[] = {
    { "Garnet", 11, { 6, 4, 100, 6, 3, 8000, 1, 0 }, 3, 0, 18 },
    { "Opal", 12, { 40, 3, 1000, -4, 0.8f, 2, 0, 100 }, 3, -18, 18 },
    { "Zephyr", 13, { 8000, 4, 0.7f, 0, 100 }, 1, -18, 18 },
    { "Basalt", 14, { 25, 80, 3, 1.5f, 0, 100 }, 2, -18, 18 },
    { "Lancet", 15, { 3, -2, 1, -4, 2, 3, 1, 1.2f }, 0, -18, 18 },
    { "Mosaic", 16, { 2, 3, 1, -1, -2, 4, 1, -3, 2, 1, -1, 3, 0 }, 5, -15, 15 },
    { "Janus", 18, { 3, -2, 4, 2, 180, 6000, 0, 100 }, 0, -18, 18 },
    { "Spire", 19, { 3000, 0.6f, 6, 0, 50, 0, 100 }, 0, 200, 12000 },
    { "Vesper", 20, { 1, 0, 0.4f, 0.4f, 5, 0, 0, 100 }, 0, 0, 4 }, // Rate and Depth move the resonators
};

void runProduct (benchmark::State& state, const ProductRow& row, bool automated)
{
    const auto material = movingMaterial (blockFrames);
    std::vector<float> automation ((size_t) blockFrames, row.values[(size_t) row.automatedRow]);
    if (automated)
        for (int i = 0; i < blockFrames; ++i)
            automation[(size_t) i] = row.low + (row.high - row.low) * (1.0f - std::fabs (1.0f - 2.0f * static_cast<float> (i) / blockFrames));

    veksuite::DynamicsEngine engine (row.productId);
    engine.prepare (48000.0, 512);
    auto values = row.values;
    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                values[(size_t) row.automatedRow] = automation[(size_t) i];
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values.data());
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

const bool productRowsRegistered = [] {
    for (const auto& row : productRows)
        for (bool automated : { false, true })
            benchmark::RegisterBenchmark ((std::string (row.name) + (automated ? "Automated" : "Still")).c_str(),
                                          [&row, automated] (benchmark::State& state) { runProduct (state, row, automated); })
                ->UseManualTime();
    return true;
}();
} // namespace
