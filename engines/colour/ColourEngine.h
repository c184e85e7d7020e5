#pragma once

#include "Boxwood.h"
#include "Cantor.h"
#include "DelayLine.h"
#include "DriveCurves.h"
#include "DriveStage.h"
#include "GritMill.h"
#include "Lumen.h"
#include "NoiseGenerator.h"
#include "OnePole.h"
#include "Plumbline.h"
#include "catalogue/ProductDescriptor.h"

#include <array>
#include <cmath>
#include <vector>

// Signal processing of the Colour family (ProductIds 21..30 and 49..54): saturation, tape,
// cabinet, vocal, lo-fi and pitch products, one stereo frame per call. The frame (sanitising,
// dry path, Output and Mix) is shared; each product is a member function the dispatch in
// process() calls, with its own source file. All state is allocated only in prepare() (and at
// construction, which prepares for 48 kHz).
namespace veksuite
{

class ColourEngine
{
public:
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
    const std::vector<float>& impulseResponse() const { return boxwood.impulseResponse(); }

    double currentSampleRate() const { return sampleRate; }

private:
    // One frame of a product: it turns wet (the sanitised input on entry) into its output and may
    // replace dry (the sanitised input) by a latency-aligned copy.
    struct Frame
    {
        float wet[2];
        float dry[2];
    };

    // One-pole states of one channel, named by where the products place them.
    struct ChannelFilters
    {
        float pre = 0.0f, mid = 0.0f, post = 0.0f;
    };

    void configure (double newSampleRate);
    void resetSignalState();
    void prepareOwnProduct();
    bool parametersDiffer (const float* raw) const;
    void sanitise (const float* raw);
    // 10^(dB / 20) of a row, in single precision, recomputed only when the row's value changes.
    float decibelGain (int row)
    {
        const auto slot = (std::size_t) row;
        if (parameterSlots[slot] != gainFromDb[slot])
        {
            gainFromDb[slot] = parameterSlots[slot];
            cachedGain[slot] = std::pow (10.0f, parameterSlots[slot] * 0.05f);
        }
        return cachedGain[slot];
    }
    bool statesFinite() const;
    void removeDc (Frame& frame)
    {
        for (int c = 0; c < 2; ++c)
            frame.wet[c] = dcBlockers[c].process (frame.wet[c]);
    }
    // Writes the input to the tape, sets the latency-aligned dry pair and the wet pair read at
    // the latency plus depth ms of wow (0.8 Hz) and 0.15 depth of flutter (7.3 Hz).
    void readTape (Frame& frame, float depth);
    // The bass / mid / treble split of the amplifier products: lows below `split`, mids to 2200 Hz.
    void toneStack (Frame& frame, double split);

    void processSpindle (Frame& frame, const float* p);
    void processCapstan (Frame& frame, const float* p);
    void processKeepsake (Frame& frame, const float* p);
    void processCinder (Frame& frame, const float* p);
    void processLodestone (Frame& frame, const float* p);
    void processThrottle (Frame& frame, const float* p);
    void processFang (Frame& frame, const float* p);
    void processBramble (Frame& frame, const float* p);
    void processOrigami (Frame& frame, const float* p);
    void processAnvil (Frame& frame, const float* p);
    void processBedrock (Frame& frame, const float* p);

    ProductId product;
    int parameterCount;
    double sampleRate = 48000.0;
    double secondsPerFrame = 1.0 / 48000.0;
    double lfoClock = 0.0;
    int latency = 0;
    static constexpr int stateCheckInterval = 32;
    int framesSinceStateCheck = 0;

    // Parameters: the sanitised values of the current frame, the raw values they came from, the
    // rows' ranges and defaults, and the dB rows' gains cached by the value they were made from.
    std::array<float, maxParameters> parameterSlots {}, previousRawValues {};
    std::array<float, maxParameters> minimumValues {}, maximumValues {}, defaultValues {};
    std::array<float, maxParameters> gainFromDb {}, cachedGain {};
    bool parametersMoved = true;

    colour::NoiseGenerator noise;
    colour::DriveStage drive;
    colour::DcBlocker dcBlockers[2];
    ChannelFilters filters[2];
    colour::OnePoleCoefficient preFilter, midFilter, postFilter;
    colour::CurveShape curve; // the drive curve's constants, derived when the parameters move
    colour::DelayLine tape;

    // The products that are classes of their own, each with its own state.
    Boxwood boxwood;
    Lumen lumen;
    GritMill gritMill;
    Plumbline plumbline;
    Cantor cantor;
};

} // namespace veksuite
