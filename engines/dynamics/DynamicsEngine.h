#pragma once

#include "catalogue/ProductDescriptor.h"

#include <vector>

// Signal processing of the Dynamics family (ProductIds 0..20): one stereo frame per call,
// the product chosen at construction.
namespace veksuite
{

class DynamicsEngine
{
public:
    explicit DynamicsEngine (ProductId productId);

    void prepare (double newSampleRate, int maximumBlockSize);
    void process (float& left, float& right, const float* values);

    float bandGain (int band) const;
    int latencySamples() const { return lookaheadSamples; }
    float gainReduction() const { return reduction; }

    void noteOn (int, float) {}
    void noteOff (int) {}
    void allNotesOff() {}
    void setPitchBend (float) {}
    void setImpulseResponse (const std::vector<float>&) {}

private:
    ProductId product;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    int lookaheadSamples = 0;
    float reduction = 0.0f;
    float bandMeter[4] {};
};

} // namespace veksuite
