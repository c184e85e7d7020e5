#pragma once

#include "DelayLine.h"
#include "TimePrimitives.h"
#include "catalogue/ProductDescriptor.h"

#include <array>
#include <cstddef>
#include <vector>

// Signal processing of the Time family (ProductIds 31..48): reverbs, echoes, modulation,
// stereo and frequency-shifting products, one stereo frame per call. process() sanitises the
// parameters and the input, runs the product chosen at construction (one member function each)
// and mixes its wet pair with the dry pair. Every delay line is sized in prepare().
namespace veksuite
{

class TimeEngine
{
public:
    static constexpr int longLineCount = 2, preLineCount = 2, tankLineCount = 8, shortLineCount = 12;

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

    double currentSampleRate() const { return sampleRate; }
    // Bytes of delay memory held by all lines (sized by prepare).
    std::size_t delayMemoryBytes() const;

private:
    // The settings every reverb reads through its front end: from the product's rows or fixed.
    struct ReverbSettings
    {
        float size, decay, predelay, damping, diffusion, modulation, width;
        float dampingCoefficient;
    };
    using ReverbNetwork = StereoPair (TimeEngine::*) (StereoPair, const ReverbSettings&, const float*);
    using Tap = DelayLine::Tap;

    // Sets every line, filter and signal state to zero; the phases keep running. Used by
    // prepare() and when a product's state is no longer finite.
    void clearSignalStates();

    // Calls visit on every delay line of the engine (const or not).
    template <typename Self, typename Visit> static void forEachLine (Self& self, Visit&& visit)
    {
        for (auto& line : self.longLines) visit (line);
        for (auto& line : self.preLines) visit (line);
        for (auto& line : self.tankLines) visit (line);
        for (auto& line : self.shortLines) visit (line);
    }

    // The reverbs' shared front end (settings, LFO, pre-delay, raw-input lines), the network,
    // then the width step.
    StereoPair reverb (StereoPair input, const float* p, ReverbNetwork network);
    ReverbSettings reverbSettings (const float* p);
    // The fixed delays of the reverbs' all-passes on the short lines, split into taps once per rate.
    void designShortLineTaps();

    // The loop gains and delays are recomputed only when the decay or the loop's scale changed.
    bool loopsOutdated (float decay, float scale);
    void setLoop (int line, double delaySamples, double decaySeconds);
    // Lines 0..lines-1 at (firstMs + stepMs x k) x size, with their decay gains.
    void designChamber (int lines, double firstMs, double stepMs, const ReverbSettings& s);

    // The Householder feedback network of Cloister, Parlour and Aurora on the first Lines tank
    // lines: damped reads, then feedback (scaled by keep, plus the shimmer term with alternating
    // sign) and input, and the two output sums.
    template <int Lines> float readChamber (float coefficient, std::array<float, tankLineCount>& out);
    template <int Lines> void feedChamber (const std::array<float, tankLineCount>& o, float sum, StereoPair x, float keep, float shimmer);
    template <int Lines> StereoPair chamberOutput (const std::array<float, tankLineCount>& o) const;
    StereoPair diffuseInput (StereoPair x, float g);

    StereoPair cloister (StereoPair x, const ReverbSettings& s, const float* p);
    StereoPair tinsmith (StereoPair x, const ReverbSettings& s, const float* p);
    StereoPair coilbox (StereoPair x, const ReverbSettings& s, const float* p);
    StereoPair parlour (StereoPair x, const ReverbSettings& s, const float* p);
    StereoPair cathedral (StereoPair x, const ReverbSettings& s, const float* p);
    StereoPair aurora (StereoPair x, const ReverbSettings& s, const float* p);

    ProductId product;
    ProductDescriptor descriptor;
    // The sanitised values of the current frame and the raw values they came from; sanitising
    // runs again only when the raw values change (parametersChanged says so for this frame).
    std::array<float, maxParameters> parameterSlots {}, previousRawValues {}, defaultValues {};
    bool parametersChanged = true;

    double sampleRate = 48000.0;
    bool prepared = false;
    int latency = 0;

    std::array<DelayLine, longLineCount> longLines;
    std::array<DelayLine, preLineCount> preLines;
    std::array<DelayLine, tankLineCount> tankLines;
    std::array<DelayLine, shortLineCount> shortLines;

    double lfoPhase = 0.0, lfoStep = 0.0; // the shared LFO and its latest step per frame
    std::array<float, tankLineCount> tankStates {}; // damping low-pass states of the tank reads
    std::array<float, 2> generalStates {};          // left and right damping states

    // Cached designs: the reverb settings and pre-delay tap of the current parameters, the damping
    // coefficient for its cutoff, the loop delays (samples, and as taps) and gains for the decay
    // and scale they were made for, and the fixed taps of the short lines.
    ReverbSettings reverbCache {};
    Tap preDelayTap;
    float designedCutoff = -1.0f, dampingCached = 0.0f;
    float designedDecay = -1.0f, designedScale = -1.0f;
    std::array<double, tankLineCount> loopDelay {};
    std::array<Tap, tankLineCount> loopTap {};
    std::array<float, tankLineCount> loopGain {};
    std::array<Tap, shortLineCount> shortTap {};
    std::array<Tap, 12> earlyTap {}; // Parlour's image taps, left then right per tap
    std::array<double, tankLineCount> modulationSin {}, modulationCos {}; // Cathedral's line phase offsets
    PhaseRotor lfoRotor;                       // sine and cosine of the LFO angle
    double shifterPhase = 0.0, shifterStep = 0.0; // Aurora's shifter
    PhaseRotor shifterRotor;
    float designedShift = -100.0f;
};

} // namespace veksuite
