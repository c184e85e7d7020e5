#include "plugin/Processor.h"
#include "spectrum/View.h"

#include <benchmark/benchmark.h>

#include <cmath>

// One tick of the spectrum view: draining eight waiting blocks (16384 frames, the whole ring)
// into the analyser, and one paint of the 990 x 240 view with both of Tidewater's curves.
namespace
{
void fillRing (Processor& processor)
{
    const auto start = processor.spectrumWriteCount.load();
    for (std::uint32_t n = 0; n < 16384; ++n)
        processor.spectrumFifo[(start + n) % 16384] = { std::sin (0.01f * (float) n), std::cos (0.013f * (float) n) };
    processor.spectrumWriteCount = start + 16384;
}

void SpectrumDrainEightBlocks (benchmark::State& state)
{
    Processor processor (17);
    vekspectrum::View view (processor);
    for (auto _ : state)
    {
        state.PauseTiming();
        fillRing (processor);
        state.ResumeTiming();
        view.updateSpectrum();
    }
}

void SpectrumPaint (benchmark::State& state)
{
    Processor processor (17);
    for (int band = 0; band < 4; ++band)
        processor.bandMeters[(size_t) band] = -3.0f * (float) band;
    vekspectrum::View view (processor);
    view.setSize (990, 240);
    fillRing (processor);
    view.updateSpectrum();
    juce::Image canvas (juce::Image::ARGB, 990, 240, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        view.paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (SpectrumDrainEightBlocks)->Unit (benchmark::kMicrosecond);
BENCHMARK (SpectrumPaint)->Unit (benchmark::kMicrosecond);
