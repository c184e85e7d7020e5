#pragma once

#include "DelayLine.h"
#include "HilbertPair.h"
#include "TimePrimitives.h"
#include "catalogue/ProductDescriptor.h"

#include <array>
#include <cstddef>
#include <cstdint>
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
    // Runs the product's frame; leaves the pair untouched before prepare() and outside the family.
    void process (float& left, float& right, const float* values)
    {
        if (running)
            (this->*productFrame) (left, right, values);
    }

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
    // Whirl's rotor speed in Hz (the horn's; the drum turns at 0.78 of it).
    double rotorSpeedHz() const { return rotorSpeed; }

private:
    // The settings every reverb reads through its front end: from the product's rows or fixed.
    struct ReverbSettings
    {
        float size, decay, predelay, damping, diffusion, modulation, width;
        float dampingCoefficient;
    };
    using ReverbNetwork = StereoPair (TimeEngine::*) (StereoPair, const ReverbSettings&, const float*);
    // A product's step computes the wet pair from the sanitised input; a delaying step (Contrail,
    // Drift) also replaces the dry pair by its input delayed by the latency.
    using Step = StereoPair (TimeEngine::*) (StereoPair, const float*);
    using DelayingStep = StereoPair (TimeEngine::*) (StereoPair, StereoPair&, const float*);
    using Frame = void (TimeEngine::*) (float&, float&, const float*);
    using Tap = DelayLine::Tap;

    // The whole frame around one product's step (defined in TimeFrame.h and instantiated by each
    // product's source), and the frame of a product id (none outside the family).
    template <auto ProductStep> void frame (float& left, float& right, const float* values);
    static Frame frameFor (ProductId productId);
    // Sanitises the raw values into the parameter slots and keeps a copy to compare against.
    void refreshParameters (const float* raw);
    // Mix for a pair whose float blend is not finite: a non-finite wet pair starts the product
    // afresh; a finite pair that overflows in float is blended in double.
    void mixCarefully (StereoPair wet, StereoPair dry, float mix, float& left, float& right);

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
    template <ReverbNetwork Network> StereoPair reverb (StereoPair input, const float* p);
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

    // The echoes and the modulation, stereo and shifting products. Contrail and Drift also
    // replace the dry pair by their input delayed by the latency.
    StereoPair haloLoop (StereoPair x, const float* p);
    // Halo Loop's tape, written one frame late (see HaloLoop.cpp), and a head's read before it.
    void writePendingTape();
    float readBeforePendingTape (int line, double delay) const;
    StereoPair relay (StereoPair x, const float* p);
    StereoPair crosswind (StereoPair x, const float* p);
    StereoPair lattice (StereoPair x, const float* p);
    StereoPair choirloft (StereoPair x, const float* p);
    StereoPair contrail (StereoPair x, StereoPair& dry, const float* p);
    StereoPair carousel (StereoPair x, const float* p);
    StereoPair whirl (StereoPair x, const float* p);
    StereoPair flicker (StereoPair x, const float* p);
    StereoPair panorama (StereoPair x, const float* p);
    StereoPair twinning (StereoPair x, const float* p);
    StereoPair drift (StereoPair x, StereoPair& dry, const float* p);

    // Advances the shared LFO phase by rateHz / sampleRate (kept in lfoStep, which is recomputed
    // only on frames whose parameters changed) and keeps it in [0, 1).
    void advanceLfo (double rateHz)
    {
        if (parametersChanged)
            lfoStep = rateHz / sampleRate;
        lfoPhase += lfoStep;
        wrapPhase (lfoPhase);
    }

    // The shared LFO at rateHz for one frame: advanceLfo, then the rotor gives the cosine and sine
    // of the new angle.
    PhaseRotor::Quadrature turnLfo (float rateHz);
    // Relay's clock noise in [-1, 1), one step of the 32-bit linear congruential sequence.
    float relayNoise();
    // The damping coefficient for a cutoff, and 10^(dB / 20), each redesigned only on change.
    float dampingFor (float cutoff)
    {
        if (cutoff != designedCutoff)
            designDamping (cutoff);
        return dampingCached;
    }
    double outputGainFor (float dB)
    {
        if (dB != designedOutputDb)
            designOutputGain (dB);
        return outputGain;
    }
    void designDamping (float cutoff);
    void designOutputGain (float dB);

    ProductId product;
    ProductDescriptor descriptor;
    // The sanitised values of the current frame and the raw values they came from; sanitising
    // runs again only when the raw values change (parametersChanged says so for this frame).
    std::array<float, maxParameters> parameterSlots {}, previousRawValues {}, defaultValues {};
    bool parametersChanged = true;

    double sampleRate = 48000.0;
    bool running = false; // prepared, and the product belongs to the family
    Frame productFrame = nullptr;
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
    PhaseRotor::Quadrature offsetTurn { 1.0, 0.0 }; // Flicker's and Carousel's right-channel LFO offset
    std::array<double, 4> tremoloGain {};           // Flicker's gain: constant, then sin, sin^3, sin^5
    double shifterPhase = 0.0, shifterStep = 0.0; // Aurora's shifter
    PhaseRotor shifterRotor;
    float designedShift = -100.0f;

    static constexpr int phaserStageCount = 12;
    double secondPhase = 0.0;                            // Whirl's drum rotor
    double rotorSpeed = 0.0, rotorCoefficient = 0.0;     // Whirl
    float designedAcceleration = -1.0f;
    double holdPhase = 0.0;                              // Relay's clock
    StereoPair heldPair { 0.0f, 0.0f };
    std::uint32_t noiseState = 1;
    float latticeState = 0.0f;                           // Lattice's feedback low-pass
    StereoPair pendingTape { 0.0f, 0.0f };               // Halo Loop's tanh argument, written next frame
    float pendingDrive = 1.0f;                           // and the drive it is divided by
    // The echoes' read taps for their still delay times, Relay's hold-phase step (its clock over
    // the rate) and filter coefficient, and Lattice's normaliser and pan gains, each redesigned when the
    // parameters change.
    std::array<Tap, 4> echoTap {};
    double relayHoldStep = 0.0;
    float relayDamping = 0.0f;
    float latticeNormaliser = 1.0f;
    std::array<StereoPair, 4> latticePan {};
    std::array<std::array<float, 2>, phaserStageCount> phaserStates {}; // Carousel's stages, left and right side by side
    std::array<float, 2> phaserOutputs {};               // Carousel's cascade outputs, fed back
    int phaserStagesInUse = phaserStageCount;            // Carousel's Stages, rounded once per change
    // Carousel's coefficients worked out ahead for the LFO sines the next frame is expected to have.
    std::array<double, 2> phaserNextSines {};
    std::array<float, 2> phaserNextCoefficients {};
    std::array<double, 2> doublerPhases {}, doublerRatios { 1.0, 1.0 }; // Twinning
    float designedDetune = -1.0f;
    std::array<double, 2> shifterPhases {};              // Drift
    HilbertPair hilbert;
    float designedOutputDb = -1000.0f;
    double outputGain = 1.0;
};

} // namespace veksuite
