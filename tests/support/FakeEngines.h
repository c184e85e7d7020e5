#pragma once

#include "plugin/Engine.h"
#include "plugin/EngineFactory.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Engines with known behaviour to put behind a Processor in tests.

// Records every operation with the number of frames processed before it; processes a frame by
// scaling left by leftGain and right by rightGain.
struct RecordingEngine : Engine
{
    struct Call
    {
        std::string what;
        int a = 0;
        float b = 0.0f;
        long frame = 0;
        bool operator== (const Call& other) const { return what == other.what && a == other.a && b == other.b && frame == other.frame; }
    };

    std::vector<Call> calls;
    std::vector<std::pair<float, float>> inputs;
    std::vector<float> firstValues;
    long frames = 0;
    float leftGain = 1.0f, rightGain = 1.0f;

    void prepare (double, int) override { calls.push_back ({ "prepare", 0, 0.0f, frames }); }
    void process (float& left, float& right, const float* values) override
    {
        inputs.emplace_back (left, right);
        firstValues.push_back (values[0]);
        left *= leftGain;
        right *= rightGain;
        ++frames;
    }
    float bandGain (int band) override { return 0.5f * static_cast<float> (band); }
    int latencySamples() override { return 0; }
    float gainReduction() override { return 3.0f; }
    void noteOn (int note, float velocity) override { calls.push_back ({ "on", note, velocity, frames }); }
    void noteOff (int note) override { calls.push_back ({ "off", note, 0.0f, frames }); }
    void allNotesOff() override { calls.push_back ({ "all", 0, 0.0f, frames }); }
    void setPitchBend (float semitones) override { calls.push_back ({ "bend", 0, semitones, frames }); }
    void setImpulseResponse (const std::vector<float>&) override {}

    std::vector<Call> notes() const
    {
        std::vector<Call> result;
        for (const auto& call : calls)
            if (call.what != "prepare")
                result.push_back (call);
        return result;
    }
};

// Reports a latency and delays its (halved) signal by exactly that many frames, as a look-ahead
// engine does.
struct DelayingEngine : Engine
{
    static constexpr int latency = 37;
    std::vector<float> left = std::vector<float> (latency, 0.0f), right = std::vector<float> (latency, 0.0f);
    std::size_t position = 0;

    void prepare (double, int) override {}
    void process (float& l, float& r, const float*) override
    {
        std::swap (left[position], l);
        std::swap (right[position], r);
        l *= 0.5f;
        r *= 0.5f;
        position = (position + 1) % latency;
    }
    float bandGain (int) override { return 0.0f; }
    int latencySamples() override { return latency; }
    float gainReduction() override { return 0.0f; }
    void noteOn (int, float) override {}
    void noteOff (int) override {}
    void allNotesOff() override {}
    void setPitchBend (float) override {}
    void setImpulseResponse (const std::vector<float>&) override {}
};

// Substitutes engine type E behind every Processor constructed in its scope and remembers the
// last one created so the test can inspect it.
template <typename E>
class FakeEngineScope
{
public:
    FakeEngineScope() { previous = substituteEngineMaker (&make); }
    ~FakeEngineScope() { substituteEngineMaker (previous); }

    static E& last() { return *lastCreated; }

private:
    static std::unique_ptr<Engine> make (int)
    {
        auto engine = std::make_unique<E>();
        lastCreated = engine.get();
        return engine;
    }

    static inline E* lastCreated = nullptr;
    EngineMaker previous = nullptr;
};
