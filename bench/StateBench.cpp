#include "plugin/Processor.h"
#include "support/StateBlobs.h"

#include <benchmark/benchmark.h>

// How long a state restore takes for the hostile texts a careless or malicious host might hand
// over: each is accepted or refused in far less than a host would notice.
namespace
{
const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><VekState product=\"17\">";
const juce::String footer = "<PARAM id=\"q\" value=\"2\"/></VekState>";

void restore (benchmark::State& state, const juce::String& text)
{
    const auto blob = wrap (text);
    Processor processor (17);
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.applyState (blob.getData(), (int) blob.getSize()));
    state.counters["bytes"] = (double) blob.getSize();
}

void StateRestoreValid (benchmark::State& state) { restore (state, header + footer); }
void StateRestoreNested5000 (benchmark::State& state) { restore (state, header + repeated ("<a>", 5000) + repeated ("</a>", 5000) + footer); }
void StateRestoreEntities160k (benchmark::State& state) { restore (state, header + repeated ("&amp;", 32000) + footer); }
void StateRestoreEntities1M (benchmark::State& state) { restore (state, header + repeated ("&amp;", 200000) + footer); }
void StateRestoreLongText1M (benchmark::State& state) { restore (state, header + repeated ("abcdefgh", 131072) + footer); }
} // namespace

BENCHMARK (StateRestoreValid)->Unit (benchmark::kMillisecond);
BENCHMARK (StateRestoreNested5000)->Unit (benchmark::kMillisecond);
BENCHMARK (StateRestoreEntities160k)->Unit (benchmark::kMillisecond);
BENCHMARK (StateRestoreEntities1M)->Unit (benchmark::kMillisecond);
BENCHMARK (StateRestoreLongText1M)->Unit (benchmark::kMillisecond);
