#pragma once

#include <vector>

// The Processor drives its DSP only through Engine: ten per-frame and per-event operations.
// Model<T> adapts one of the four family classes (veksuite::DynamicsEngine, ColourEngine,
// TimeEngine, InstrumentEngine) to it. Each family class implements all ten operations itself,
// including the ones it has no use for (they do nothing and report 0), so Model<T> only forwards.
// The Processor owns the Model through a pointer to Engine; engines allocate only in prepare.
class Engine
{
public:
    virtual ~Engine() = default;

    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;
    // One stereo frame in place; values holds the smoothed parameter values in row order.
    virtual void process (float& left, float& right, const float* values) = 0;
    virtual float bandGain (int band) = 0;
    virtual int latencySamples() = 0;
    virtual float gainReduction() = 0;
    virtual void noteOn (int note, float velocity) = 0;
    virtual void noteOff (int note) = 0;
    virtual void allNotesOff() = 0;
    virtual void setPitchBend (float semitones) = 0;
    virtual void setImpulseResponse (const std::vector<float>& samples) = 0;
};

template <typename FamilyEngine>
class Model final : public Engine
{
public:
    explicit Model (int productId) : engine (productId) {}

    void prepare (double sampleRate, int maximumBlockSize) override { engine.prepare (sampleRate, maximumBlockSize); }
    void process (float& left, float& right, const float* values) override { engine.process (left, right, values); }
    float bandGain (int band) override { return engine.bandGain (band); }
    int latencySamples() override { return engine.latencySamples(); }
    float gainReduction() override { return engine.gainReduction(); }
    void noteOn (int note, float velocity) override { engine.noteOn (note, velocity); }
    void noteOff (int note) override { engine.noteOff (note); }
    void allNotesOff() override { engine.allNotesOff(); }
    void setPitchBend (float semitones) override { engine.setPitchBend (semitones); }
    void setImpulseResponse (const std::vector<float>& samples) override { engine.setImpulseResponse (samples); }

    const FamilyEngine& family() const { return engine; }

private:
    FamilyEngine engine;
};
