/*
 * Times the Time engine's process() for six products. Each product is registered twice through
 * BENCHMARK_CAPTURE with manual timing: once still and once with Decay moving. A run prepares an
 * engine at 48 kHz with 512-frame blocks, fills the values from the descriptor's defaults and
 * finds the row whose id is "decay". It then feeds 4800 frames of moving material per iteration,
 * and the FrameClock counts only the processing loop.
 */
#include "BenchMaterial.h"
#include "engines/time/TimeEngine.h"

#include <cstring>

// The Time engine's process() per frame at 48 kHz stereo, each product at its defaults with its
// knobs still, and with Decay automated (a new value every frame, so the loop gains are redesigned
// every frame).
namespace
{
constexpr int blockFrames = 4800;

void timeProduct (benchmark::State& state, int productId, bool automateDecay)
{
    veksuite::TimeEngine engine (productId);
    engine.prepare (48000.0, 512);
    const auto descriptor = veksuite::buildTimeDescriptor (productId);
    float values[veksuite::maxParameters] = {};
    // A value of -1 means no row has the id "decay". In that case the DecayAutomated variant runs
    // with every knob still, just like the plain one.
    int decayRow = -1;
    for (int row = 0; row < descriptor.count; ++row)
    {
        values[row] = descriptor.specs[row].defaultValue;
        // The comparison is on the id text, so only an exact "decay" matches. If several rows
        // matched, the last one would win.
        if (std::strcmp (descriptor.specs[row].id, "decay") == 0)
            decayRow = row;
    }
    const auto material = movingMaterial (blockFrames);

    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                if (automateDecay && decayRow >= 0)
                    values[decayRow] = 2.0f + static_cast<float> (i) / blockFrames;
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values);
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}
} // namespace

// The capture name becomes part of the benchmark's name, for example timeProduct/Cloister. The
// trailing arguments are the product id and whether Decay moves.
BENCHMARK_CAPTURE (timeProduct, Cloister, 31, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, Tinsmith, 32, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, Coilbox, 33, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, Parlour, 34, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, Cathedral, 35, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, Aurora, 40, false)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, CloisterDecayAutomated, 31, true)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, TinsmithDecayAutomated, 32, true)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, CoilboxDecayAutomated, 33, true)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, ParlourDecayAutomated, 34, true)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, CathedralDecayAutomated, 35, true)->UseManualTime();
BENCHMARK_CAPTURE (timeProduct, AuroraDecayAutomated, 40, true)->UseManualTime();
