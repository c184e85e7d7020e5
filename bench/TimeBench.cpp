#include "BenchMaterial.h"
#include "engines/time/TimeEngine.h"

#include <cstring>
#include <utility>
#include <vector>

// The Time engine's process() per frame at 48 kHz stereo, each product at its defaults (or the
// settings given) with its knobs still, and with one knob automated (a new value every frame,
// swept across its span over each block). The reverbs automate Decay, so their loop gains are
// redesigned every frame; Carousel runs at its most and fewest stages, to show how its cost grows.
namespace
{
constexpr int blockFrames = 4800;

using Settings = std::vector<std::pair<const char*, float>>;

struct Knob
{
    const char* id;
    float from, to;
};

void timeProduct (benchmark::State& state, int productId, Settings settings, Knob knob, bool automate)
{
    veksuite::TimeEngine engine (productId);
    engine.prepare (48000.0, 512);
    const auto descriptor = veksuite::buildTimeDescriptor (productId);
    float values[veksuite::maxParameters] = {};
    int knobRow = 0;
    for (int row = 0; row < descriptor.count; ++row)
    {
        values[row] = descriptor.specs[row].defaultValue;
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

const Knob decay { "decay", 2.0f, 3.0f };
const Knob haloTime { "time", 300.0f, 420.0f }, relayTime { "time", 250.0f, 310.0f }, crossfeed { "crossfeed", 0.2f, 0.9f };
const Knob latticeDamping { "damping", 2000.0f, 9000.0f }, rate { "rate", 0.2f, 4.0f }, centre { "centre", 400.0f, 1400.0f };
const Knob acceleration { "acceleration", 0.5f, 2.0f }, width { "width", 0.5f, 1.5f }, detune { "detune", 5.0f, 20.0f };
const Knob shift { "shift", 50.0f, 400.0f };
} // namespace

// One row with the knobs still and one with `knob` automated.
#define TIME_PRODUCT(name, automatedName, id, settings, knob)                                     \
    BENCHMARK_CAPTURE (timeProduct, name, id, settings, knob, false)->UseManualTime();            \
    BENCHMARK_CAPTURE (timeProduct, automatedName, id, settings, knob, true)->UseManualTime()

TIME_PRODUCT (Cloister, CloisterDecayAutomated, 31, Settings {}, decay);
TIME_PRODUCT (Tinsmith, TinsmithDecayAutomated, 32, Settings {}, decay);
TIME_PRODUCT (Coilbox, CoilboxDecayAutomated, 33, Settings {}, decay);
TIME_PRODUCT (Parlour, ParlourDecayAutomated, 34, Settings {}, decay);
TIME_PRODUCT (Cathedral, CathedralDecayAutomated, 35, Settings {}, decay);
TIME_PRODUCT (Aurora, AuroraDecayAutomated, 40, Settings {}, decay);
TIME_PRODUCT (HaloLoop, HaloLoopTimeAutomated, 36, Settings {}, haloTime);
TIME_PRODUCT (Relay, RelayTimeAutomated, 37, Settings {}, relayTime);
TIME_PRODUCT (Crosswind, CrosswindCrossfeedAutomated, 38, Settings {}, crossfeed);
TIME_PRODUCT (Lattice, LatticeDampingAutomated, 39, Settings {}, latticeDamping);
TIME_PRODUCT (Choirloft, ChoirloftRateAutomated, 41, Settings {}, rate);
TIME_PRODUCT (Contrail, ContrailRateAutomated, 42, Settings {}, rate);
TIME_PRODUCT (Carousel12Stages, Carousel12StagesCentreAutomated, 43, Settings {}, centre);
TIME_PRODUCT (Carousel2Stages, Carousel2StagesCentreAutomated, 43, (Settings { { "stages", 2.0f } }), centre);
TIME_PRODUCT (Whirl, WhirlAccelerationAutomated, 44, (Settings { { "fast", 1.0f } }), acceleration);
TIME_PRODUCT (Flicker, FlickerRateAutomated, 45, (Settings { { "shape", 1.0f } }), rate);
TIME_PRODUCT (Panorama, PanoramaWidthAutomated, 46, Settings {}, width);
TIME_PRODUCT (Twinning, TwinningDetuneAutomated, 47, Settings {}, detune);
TIME_PRODUCT (Drift, DriftShiftAutomated, 48, Settings {}, shift);
