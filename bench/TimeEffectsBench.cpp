/*
 * Times thirteen Time engine setups, each registered twice by the TIME_EFFECT macro: with knobs
 * still, and with one named knob ramped from its from value to its to value across every
 * 4800-frame block. timeEffect builds the descriptor, fills in the defaults, overrides any rows
 * named in settings by id and locates the knob's row. It then runs moving material through a
 * prepared engine under a FrameClock.
 */
#include "BenchMaterial.h"
#include "engines/time/TimeEngine.h"

#include <cstring>
#include <utility>
#include <vector>

// The Time engine's echoes, modulation, stereo and shifting products per frame at 48 kHz stereo:
// each at its defaults with its knobs still, and with one knob automated (a new value every
// frame). Carousel also at its fewest stages, to show how its cost grows with the stage count.
namespace
{
constexpr int blockFrames = 4800;

// A Knob names its row by descriptor id rather than index. This lets one Knob, such as rate, serve
// Choirloft, Contrail and Flicker even though their rows differ.
struct Knob
{
    const char* id;
    float from, to; // swept linearly over each block when automated
};

void timeEffect (benchmark::State& state, int productId, std::vector<std::pair<const char*, float>> settings, Knob knob, bool automate)
{
    veksuite::TimeEngine engine (productId);
    engine.prepare (48000.0, 512);
    const auto descriptor = veksuite::buildTimeDescriptor (productId);
    float values[veksuite::maxParameters] = {};
    // This stays 0 when no row has knob.id, and the automated variant then ramps row 0.
    int knobRow = 0;
    for (int row = 0; row < descriptor.count; ++row)
    {
        values[row] = descriptor.specs[row].defaultValue;
        // Settings are checked after the default is written, so a listed id replaces it, and ids
        // that match no row change nothing. This is how Carousel2Stages sets stages to 2 while
        // Carousel12Stages keeps the descriptor's default.
        for (const auto& [id, value] : settings)
            if (std::strcmp (descriptor.specs[row].id, id) == 0)
                values[row] = value;
        if (std::strcmp (descriptor.specs[row].id, knob.id) == 0)
            knobRow = row;
    }
    const auto material = movingMaterial (blockFrames);

    FrameClock clock (state);
    for (auto _ : state)
    {
        clock.measure (blockFrames, [&] {
            for (int i = 0; i < blockFrames; ++i)
            {
                if (automate)
                    values[knobRow] = knob.from + (knob.to - knob.from) * static_cast<float> (i) / blockFrames;
                float left = material.left[(size_t) i], right = material.right[(size_t) i];
                engine.process (left, right, values);
                benchmark::DoNotOptimize (left);
                benchmark::DoNotOptimize (right);
            }
        });
    }
}

// These are the shared sweep ranges used as the last TIME_EFFECT argument.
const Knob haloTime { "time", 300.0f, 420.0f }, relayTime { "time", 250.0f, 310.0f }, crossfeed { "crossfeed", 0.2f, 0.9f };
const Knob latticeDamping { "damping", 2000.0f, 9000.0f }, rate { "rate", 0.2f, 4.0f }, centre { "centre", 400.0f, 1400.0f };
const Knob acceleration { "acceleration", 0.5f, 2.0f }, width { "width", 0.5f, 1.5f }, detune { "detune", 5.0f, 20.0f };
const Knob shift { "shift", 50.0f, 400.0f };
} // namespace

// Expands to two BENCHMARK_CAPTURE registrations, and the second name gets KnobAutomated appended
// by token pasting. A settings argument that contains a comma must be wrapped in parentheses so
// the preprocessor passes it as one argument, as the Carousel2Stages, Whirl and Flicker lines do.
#define TIME_EFFECT(name, id, settings, knob)                                                     \
    BENCHMARK_CAPTURE (timeEffect, name, id, settings, knob, false)->UseManualTime();            \
    BENCHMARK_CAPTURE (timeEffect, name##KnobAutomated, id, settings, knob, true)->UseManualTime()

using Settings = std::vector<std::pair<const char*, float>>;
TIME_EFFECT (HaloLoop, 36, Settings {}, haloTime);
TIME_EFFECT (Relay, 37, Settings {}, relayTime);
TIME_EFFECT (Crosswind, 38, Settings {}, crossfeed);
TIME_EFFECT (Lattice, 39, Settings {}, latticeDamping);
TIME_EFFECT (Choirloft, 41, Settings {}, rate);
TIME_EFFECT (Contrail, 42, Settings {}, rate);
TIME_EFFECT (Carousel12Stages, 43, Settings {}, centre);
TIME_EFFECT (Carousel2Stages, 43, (Settings { { "stages", 2.0f } }), centre);
TIME_EFFECT (Whirl, 44, (Settings { { "fast", 1.0f } }), acceleration);
TIME_EFFECT (Flicker, 45, (Settings { { "shape", 1.0f } }), rate);
TIME_EFFECT (Panorama, 46, Settings {}, width);
TIME_EFFECT (Twinning, 47, Settings {}, detune);
TIME_EFFECT (Drift, 48, Settings {}, shift);
