#pragma once

#include "catalogue/ProductDescriptor.h"

#include <vector>

// The synthesiser of the Instrument family (ProductIds 55..62): writes its voices into each
// silent frame it is given.
namespace veksuite
{

class InstrumentEngine
{
public:
    static constexpr double maxPitchBend = 48.0;

    explicit InstrumentEngine (ProductId productId);

    void prepare (double newSampleRate, int maximumBlockSize);
    void process (float& left, float& right, const float* values);

    float bandGain (int) const { return 0.0f; }
    int latencySamples() const { return 0; }
    float gainReduction() const { return 0.0f; }

    void noteOn (int note, float velocity);
    void noteOff (int note);
    void allNotesOff();

    // Stores the pitch offset in semitones, clamped to +-48; a non-finite offset stores 0.
    void setPitchBend (float semitones);
    double pitchBendSemitones() const { return pitchBend; }

    void setImpulseResponse (const std::vector<float>&) {}

private:
    ProductId product;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    double pitchBend = 0.0;
};

} // namespace veksuite
