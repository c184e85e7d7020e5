#pragma once

#include "catalogue/ProductDescriptor.h"

#include <array>
#include <vector>

// Signal processing of the Colour family (ProductIds 21..30 and 49..54): saturation, tape,
// cabinet, vocal, lo-fi and pitch products, one stereo frame per call.
namespace veksuite
{

class ColourEngine
{
public:
    static constexpr int maxImpulseLength = 2048;

    explicit ColourEngine (ProductId productId);

    void prepare (double newSampleRate, int maximumBlockSize);
    void process (float& left, float& right, const float* values);

    float bandGain (int) const { return 0.0f; }
    int latencySamples() const { return latency; }
    float gainReduction() const { return 0.0f; }

    void noteOn (int, float) {}
    void noteOff (int) {}
    void allNotesOff() {}
    void setPitchBend (float) {}

    // Replaces the cabinet response with at most its first 2048 taps (an empty response becomes
    // the unit tap) and restarts the convolution from silence.
    void setImpulseResponse (const std::vector<float>& samples);
    const std::vector<float>& impulseResponse() const { return cabinetImpulse; }

private:
    ProductId product;
    int parameterCount;
    double sampleRate = 48000.0;
    int latency = 0;
    std::vector<float> cabinetImpulse;
    std::array<std::array<float, maxImpulseLength>, 2> cabinetHistory {};
    int cabinetWriteIndex = 0;
};

} // namespace veksuite
