#pragma once

#include "catalogue/ProductDescriptor.h"

#include <vector>

// Signal processing of the Time family (ProductIds 31..48): reverbs, echoes, modulation,
// stereo and frequency-shifting products, one stereo frame per call.
namespace veksuite
{

class TimeEngine
{
public:
    explicit TimeEngine (ProductId productId);

    void prepare (double newSampleRate, int maximumBlockSize);
    void process (float& left, float& right, const float* values);

    float bandGain (int) const { return 0.0f; }
    int latencySamples() const { return latency; }
    float gainReduction() const { return 0.0f; }

    void noteOn (int, float) {}
    void noteOff (int) {}
    void allNotesOff() {}
    void setPitchBend (float) {}
    void setImpulseResponse (const std::vector<float>&) {}

private:
    ProductId product;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    int latency = 0;
};

} // namespace veksuite
