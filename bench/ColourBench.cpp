/*
 * Registers two manual-timed benchmarks for each listed Colour product, named Colour<name>Still
 * and Colour<name>Swept. Each run builds the product's descriptor and fills the knob values with
 * its defaults. It then prepares an engine at 48 kHz with 512-frame blocks and times 4800 frames
 * of moving material per iteration through a FrameClock, which counts only the inner loop.
 */
#include "BenchMaterial.h"
#include "engines/colour/ColourEngine.h"

#include <string>

// The Colour engine's process() per frame at 48 kHz stereo, for every product: knobs still at
// the defaults, and with one knob (the drive) swept across its range frame by frame.
namespace
{
constexpr int blockFrames = 4800;

struct ColourProduct
{
    int id;
    const char* name;
    // This is the row index of the knob swept in the Swept variant. It is 0 for most products and
    // 2 for Throttle, whose drive is the third row of its table.
    int sweptRow;
};

const ColourProduct colourProducts[] = {
    { 21, "Spindle", 0 }, { 22, "Capstan", 0 }, { 23, "Keepsake", 0 }, { 24, "Cinder", 0 },
    { 25, "Lodestone", 0 }, { 26, "Throttle", 2 }, { 27, "Fang", 0 }, { 28, "Bramble", 0 },
    { 29, "Origami", 0 }, { 52, "Anvil", 0 }, { 54, "Bedrock", 0 },
};

void runColour (benchmark::State& state, ColourProduct product, bool swept)
{
    const auto descriptor = veksuite::buildColourDescriptor (product.id);
    float values[veksuite::maxParameters] = {};
    for (int row = 0; row < descriptor.count; ++row)
        values[row] = descriptor.specs[row].defaultValue;
    const auto& sweptSpec = descriptor.specs[product.sweptRow];
    // The step makes the sweep cover the range once per block. For Spindle's drive, 0 to 24 dB,
    // each step is 24 / 4800 = 0.005 dB, so frame 4799 reaches 23.995 dB and the next block starts
    // again at 0.
    const float sweepStep = (sweptSpec.maximum - sweptSpec.minimum) / blockFrames;

    const auto material = movingMaterial (blockFrames);
    veksuite::ColourEngine engine (product.id);
    engine.prepare (48000.0, 512);
    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                if (swept)
                    values[product.sweptRow] = sweptSpec.minimum + sweepStep * static_cast<float> (i);
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values);
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

// The lambda runs during static initialisation, before main calls benchmark::Initialize, so the
// benchmarks are registered by the time RunSpecifiedBenchmarks runs. The bool only gives the
// lambda a place to run.
const bool registered = [] {
    for (const auto& product : colourProducts)
        for (bool swept : { false, true })
        {
            const std::string name = std::string ("Colour") + product.name + (swept ? "Swept" : "Still");
            // The product and the swept flag are bound as extra arguments and passed to runColour
            // on each run.
            benchmark::RegisterBenchmark (name.c_str(), runColour, product, swept)->UseManualTime();
        }
    return true;
}();
} // namespace
