#include "BenchSupport.h"
#include "catalogue/ProductDescriptor.h"
#include "engines/instrument/InstrumentEngine.h"

#include <array>
#include <cmath>
#include <string>

// The Instrument engine's process() per frame at 48 kHz stereo with the product's defaults: one
// note, sixteen notes held (past their attack and decay), and sixteen notes with one of the
// product's knobs moving on every frame. Drum voices end by themselves, so Thunderbox strikes
// its sixteen drums again at the start of every block.
namespace
{
constexpr int blockFrames = 4800;

struct InstrumentCase
{
    int product;
    const char* name;
    int automatedRow;
};

constexpr InstrumentCase instruments[] = {
    { 55, "Regent", 8 },     // cutoff
    { 56, "Soloist", 8 },    // cutoff
    { 57, "Bronze", 9 },     // operator 2 index
    { 58, "Skyline", 6 },    // spectral position
    { 59, "SatinKeys", 5 },  // tone
    { 60, "Chapel", 7 },     // 8 ft drawbar
    { 61, "Thunderbox", 6 }, // tone
    { 62, "Undertow", 9 },   // drive
};

// A kit without open hats (which the closed one would choke): kicks, snares, clap, toms, closed
// hat, cymbals and the bell.
constexpr int drumNotes[16] = { 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 47, 48, 49, 50, 51, 56 };

void strike (veksuite::InstrumentEngine& engine, int product, int notes)
{
    for (int i = 0; i < notes; ++i)
        engine.noteOn (product == 61 ? drumNotes[i] : 48 + 2 * i, 1.0f);
}

void runInstrument (benchmark::State& state, InstrumentCase instrument, int notes, bool automate)
{
    const auto descriptor = veksuite::buildInstrumentDescriptor (instrument.product);
    std::array<float, veksuite::maxParameters> values {};
    for (int row = 0; row < descriptor.count; ++row)
        values[(std::size_t) row] = descriptor.specs[row].defaultValue;
    const auto& automated = descriptor.specs[instrument.automatedRow];

    veksuite::InstrumentEngine engine (instrument.product);
    engine.prepare (48000.0, 512);
    strike (engine, instrument.product, notes);
    for (int i = 0; i < 48000; ++i) // one second: envelopes settle into sustain
    {
        float left = 0.0f, right = 0.0f;
        engine.process (left, right, values.data());
    }

    FrameClock clock (state);
    long frame = 0;
    for (auto _ : state)
    {
        if (instrument.product == 61)
            strike (engine, instrument.product, notes);
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i, ++frame)
            {
                if (automate) // a 0.5 Hz sweep across the knob's whole range
                    values[(std::size_t) instrument.automatedRow] = automated.minimum
                        + (automated.maximum - automated.minimum) * (0.5f + 0.5f * static_cast<float> (std::sin (frame * 6.5e-5)));
                float left = 0.0f, right = 0.0f;
                engine.process (left, right, values.data());
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

const bool registered = [] {
    for (const auto& instrument : instruments)
    {
        const std::string name = std::string ("Instrument") + instrument.name;
        benchmark::RegisterBenchmark ((name + "/1note").c_str(), runInstrument, instrument, 1, false)->UseManualTime();
        benchmark::RegisterBenchmark ((name + "/16notes").c_str(), runInstrument, instrument, 16, false)->UseManualTime();
        benchmark::RegisterBenchmark ((name + "/16notesKnobMoving").c_str(), runInstrument, instrument, 16, true)->UseManualTime();
    }
    return true;
}();
} // namespace
