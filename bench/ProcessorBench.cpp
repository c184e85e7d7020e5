#include "BenchMaterial.h"
#include "plugin/Processor.h"

// The whole plug-in path (smoothing, dry ring, engine, crossfade, guards, rings, meters) through
// processBlock in 512-frame blocks at 48 kHz stereo.
namespace
{
constexpr int blockSize = 512;
constexpr int blocks = 10;

void runProcessor (benchmark::State& state, int productId, const StereoBuffer& material, const float* values)
{
    Processor processor (productId);
    for (int row = 0; row < processor.descriptor.count; ++row)
    {
        auto* parameter = processor.parameters.getParameter (processor.descriptor.specs[row].id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[row]));
    }
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    FrameClock clock (state);
    int block = 0;
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, material.left.data() + block * blockSize, blockSize);
        buffer.copyFrom (1, 0, material.right.data() + block * blockSize, blockSize);
        block = (block + 1) % blocks;
        // The editor drains the spectrum ring; keep it from filling up.
        processor.spectrumReadCount.store (processor.spectrumWriteCount.load());
        clock.measure (blockSize, [&] { processor.processBlock (buffer, midi); });
    }
}

void ProcessBlockTidewaterIdle (benchmark::State& state) { runProcessor (state, 17, quietMaterial (blocks * blockSize), tidewaterDefaults); }
void ProcessBlockTidewaterAllBandsMoving (benchmark::State& state) { runProcessor (state, 17, movingMaterial (blocks * blockSize), tidewaterDeep); }
} // namespace

BENCHMARK (ProcessBlockTidewaterIdle)->UseManualTime();
BENCHMARK (ProcessBlockTidewaterAllBandsMoving)->UseManualTime();
