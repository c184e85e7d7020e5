#include "editor/Editor.h"

#include <benchmark/benchmark.h>

// One full repaint of Tidewater's window (front panel, sections, every control and child view)
// into an image with JUCE's software renderer, as the 30 Hz timer asks for.
namespace
{
void EditorRepaint (benchmark::State& state)
{
    Processor processor (17);
    Editor editor (processor);
    const int width = (int) state.range (0);
    editor.setSize (width, width * editor.getDesignHeight() / 1100);
    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, false);
    }
}
} // namespace

BENCHMARK (EditorRepaint)->Arg (1100)->Arg (1650)->Unit (benchmark::kMillisecond);
