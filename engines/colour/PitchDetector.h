#pragma once

#include <array>

// The monophonic pitch detector of the pitch products: the mono input decimated to about 8 kHz
// (no anti-alias filter) into a 1024-sample ring, and every 128 analysis samples a normalised
// autocorrelation over the newest 512 samples at lags for 65 to 1000 Hz, where the first local
// peak above 0.88 wins (else the best lag above 0.7, else no pitch).
namespace veksuite
{

class PitchDetector
{
public:
    static constexpr int ringLength = 1024;
    static constexpr int window = 512;
    static constexpr int hop = 128;
    static constexpr int maxLag = 400;

    // Decimation factor max(1, trunc(sampleRate / 8000)); clears the ring and the result.
    void prepare (double sampleRate);
    // One input frame; runs a detection when a hop of analysis samples is complete.
    void push (float left, float right);
    // The detected frequency in Hz (0 for none), held between detections.
    float frequency() const { return detected; }
    int decimationFactor() const { return decimation; }
    double analysisRate() const { return rate; }

private:
    void detect();

    int decimation = 1;
    double rate = 48000.0;
    int decimationCounter = 0;
    int hopCounter = 0;
    std::array<float, ringLength> ring {};
    int ringIndex = 0; // where the next analysis sample goes
    float detected = 0.0f;
    // The ring unrolled oldest to newest for one detection, as floats and as doubles.
    std::array<float, window + maxLag> linear {};
    std::array<double, window + maxLag> linearDouble {};
};

// Scale snapping of a note value: chromatic (scale 0) takes the nearest note; major (1) and minor
// (any other) the nearest note of the scale on the key within seven semitones either side of the
// nearest note, the lower one on a tie. Key and scale are rounded, halves away from zero.
float snapToScale (float note, float key, float scale);

} // namespace veksuite
