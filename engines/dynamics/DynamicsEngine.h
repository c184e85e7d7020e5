#pragma once

#include "BellStage.h"
#include "BiquadSection.h"
#include "GainComputer.h"
#include "SectionPair.h"
#include "catalogue/ProductDescriptor.h"

#include <array>
#include <cstdint>
#include <vector>

// Signal processing of the Dynamics family (ProductIds 0..20): one stereo frame per call, the
// product chosen at construction. Each product is a member function the dispatch in process()
// calls; all state lives in the members below and is allocated only in prepare().
namespace veksuite
{

class DynamicsEngine
{
public:
    static constexpr int stageCount = 16;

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

    double currentSampleRate() const { return sampleRate; }
    const BiquadSection& section (int index) const { return sections[(std::size_t) index]; }
    float envelopeOf (int band) const { return envelope[(std::size_t) band]; }

private:
    struct Frame
    {
        float left, right; // processed pair
        float mix = 1.0f;
        float reduction = 0.0f;
    };

    // Designs both sections of a stage (left 2s, right 2s + 1) with the engine's rate, then
    // filters left and right through them in place. The two sections of a stage always share
    // one design, so the right one receives a copy of the left one's instead of a second design.
    void processStage (int stage, int kind, double frequency, double q, double gainDb, float& left, float& right);
    void designStage (int stage, int kind, double frequency, double q, double gainDb);
    void deriveRateConstants();
    void refreshTidewaterLevels (float threshold);
    // Stores the raw values of the rows in moved and their sanitised values, and marks the frame.
    void takeMovedRows (const float* raw, std::uint32_t moved);

    // The product's frame function, chosen once by the constructor (none for Condor, which writes
    // its outputs itself); ProductIds 0, 1 and unknown ids pass the input through.
    using FrameFunction = Frame (DynamicsEngine::*) (float inLeft, float inRight, const float* p);
    static FrameFunction frameFunctionOf (ProductId productId);
    Frame passThrough (float inLeft, float inRight, const float* p);

    Frame processTidewater (float inLeft, float inRight, const float* p);

    // Compressors, transient shaper, gate, de-esser, limiter and three-band compressor (2..10).
    // Condor writes its delayed outputs and the reduction itself.
    Frame processKestrel (float inLeft, float inRight, const float* p);
    Frame processHarrier (float inLeft, float inRight, const float* p);
    Frame processOsprey (float inLeft, float inRight, const float* p);
    Frame processShrike (float inLeft, float inRight, const float* p);
    Frame processStarling (float inLeft, float inRight, const float* p);
    Frame processHeron (float inLeft, float inRight, const float* p);
    Frame processPlover (float inLeft, float inRight, const float* p);
    void processCondor (float inLeft, float inRight, const float* p, float& left, float& right);
    Frame processMerlin (float inLeft, float inRight, const float* p);
    // Filters through a stage whose design follows product parameters, checking the design only
    // when the frequency or q differs from the previous call's or prepare() reset the sections.
    void filterStage (int stage, int kind, double frequency, double q, float& left, float& right);

    // Static equalisers, mid/side shelves, ladder and formant filter (ProductIds 11..16, 18..20).
    Frame processGarnet (float inLeft, float inRight, const float* p);
    Frame processOpal (float inLeft, float inRight, const float* p);
    Frame processZephyr (float inLeft, float inRight, const float* p);
    Frame processBasalt (float inLeft, float inRight, const float* p);
    Frame processLancet (float inLeft, float inRight, const float* p);
    Frame processMosaic (float inLeft, float inRight, const float* p);
    Frame processJanus (float inLeft, float inRight, const float* p);
    void designJanus (const float* p);
    Frame processSpire (float inLeft, float inRight, const float* p);
    Frame processVesper (float inLeft, float inRight, const float* p);
    // Inline in ChainStages.h.
    Lanes passStage (int stage, Lanes signal);
    Lanes passBell (int bell, Lanes signal);
    Lanes passBellChain (int count, Lanes signal);
    void designPairStage (int stage, int kind, double frequency, double q, double gainDb);
    void designLadder (double cutoff);

    ProductId product;
    ProductDescriptor descriptor;
    FrameFunction productFrame;
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    int lookaheadSamples = 0;
    int holdCounter = 0;
    bool gateOpen = false;
    std::uint64_t framesWritten = 0;
    float reduction = 0.0f;
    float feedbackPeak = 0.0f;
    std::array<float, 4> bandMeter {};
    std::array<BiquadSection, 2 * stageCount> sections {};
    std::array<float, 4> envelope {};
    std::array<float, 8> gain {};
    std::array<float, 4> crossover {};
    std::array<double, 8> ladder {};
    std::array<float, 2> previousInput {};
    std::array<double, 2> smoother {};
    std::vector<std::array<float, 2>> lookaheadFrames;
    std::vector<float> peakTree;
    std::size_t treeLeaves = 1;

    // Derived once per sample rate or threshold, never per frame: Tidewater's detector
    // coefficients and the envelope levels that are certainly below the threshold or past the
    // full range, where the logarithm cannot change the result.
    // The sanitised parameters of the current frame, the raw values they came from, and the row
    // defaults used when process() gets no values.
    std::array<float, maxParameters> parameterSlots {}, previousRawValues {}, defaultValues {};
    float tidewaterAttack = 0.0f, tidewaterRelease = 0.0f;
    float tidewaterDetectorScale = -1.0f, tidewaterDetectorQ = -1.0f;
    float tidewaterThreshold = 1.0f;
    float tidewaterIdleBelow = 0.0f, tidewaterFullAbove = 0.0f;

    // Products 2..10: follower coefficients and gains cached per parameter value (each keyed on
    // its inputs, so prepare() needs no reset), Merlin's splitter coefficients, the frequency and
    // q each filter stage was designed for, and Condor's ring position (framesWritten modulo the
    // ring length, kept without a division) and window length.
    FollowerTimes detectorTimes, ospreyProgrammeTimes, starlingFastTimes, heronDetectorTimes, condorReleaseTimes;
    std::array<FollowerTimes, 3> merlinTimes;
    DecibelGain outputLevel, kestrelInput, ospreyDrive, ospreyBalance, starlingFloor, condorCeiling, condorInput;
    double ospreyMuFactor = 1.0; // exp(threshold / 18), refreshed with the knobs
    float merlinLowCrossover = -1.0f, merlinHighCrossover = -1.0f, merlinLowSplit = 0.0f, merlinHighSplit = 0.0f;
    double merlinSplitRate = -1.0;
    std::array<std::array<double, 2>, stageCount> stageDesignKeys {};
    std::size_t condorWriteSlot = 0, condorWindowFrames = 1, condorWindowLevel = 0, peakLevels = 1;
    float condorLookaheadMs = -1.0f;
    int condorWindowLimit = -1;
    // True on a frame whose sanitised values differ from the previous frame's, and on the first
    // frame after construction or prepare(): products 2..9 refresh their follower coefficients
    // and fixed gains only then.
    bool parametersMoved = true;
    // The rows whose raw values changed on this frame, bit i for row i (every bit on the first
    // frame after construction or prepare()).
    std::uint32_t movedRows = ~0u;
    static_assert (maxParameters <= 32, "movedRows holds one bit per parameter row");

    // Designs that follow only the parameters (ProductIds 11..16, 18..20) are refreshed on the
    // frames where rows moved (movedRows). The output gain is the shared outputLevel.
    // The equalisers' peaking bells, in the form that stays bounded under automation.
    std::array<BellStage, 12> bells {};
    // Their stereo stages in lane form, stage s with the design of section 2s in both lanes
    // (Janus: pair 0 holds sections 0 and 1, pair 1 sections 2 and 3).
    std::array<SectionPair, 4> stagePairs {};
    // Spire: follower coefficients, and the ladder's constants for the current cutoff.
    float spireAttack = 0.0f, spireRelease = 0.0f;
    double ladderDrive = 1.0, ladderFeedback = 0.0, ladderCompensation = 1.0;
    double ladderCutoff = -1.0, ladderG = 0.0, ladderOnePlusG = 1.0, ladderFeedbackDivisor = 1.0;
    double ladderG2 = 0.0, ladderG3 = 0.0;
    // Vesper: the Shift factor 2^(Shift / 12).
    float formantShift = 1.0f;
};

} // namespace veksuite
