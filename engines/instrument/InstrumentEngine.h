#pragma once

#include "Voice.h"
#include "catalogue/ProductDescriptor.h"

#include <array>
#include <cstdint>
#include <vector>

// The synthesiser of the Instrument family (ProductIds 55..62): sixteen voices (one for the
// monophonic products) started and stopped by the note operations and written into each silent
// frame process() is given. Each product's voice is a member function in its own source file;
// all state is allocated in prepare().
namespace veksuite
{

class InstrumentEngine
{
public:
    static constexpr double maxPitchBend = 48.0;
    static constexpr int voiceCount = 16;
    static constexpr int wheelCount = 176;

    explicit InstrumentEngine (ProductId productId);

    void prepare (double newSampleRate, int maximumBlockSize);
    void process (float& left, float& right, const float* values);

    float bandGain (int) const { return 0.0f; }
    int latencySamples() const { return 0; }
    float gainReduction() const { return 0.0f; }

    // Velocity 0 or below releases the note; notes above 127 and non-finite velocities are ignored.
    void noteOn (int note, float velocity);
    void noteOff (int note);
    // Stops every voice at once, without release.
    void allNotesOff();

    // Stores the pitch offset in semitones, clamped to +-48; a non-finite offset stores 0.
    void setPitchBend (float semitones);
    double pitchBendSemitones() const { return pitchBend; }

    void setImpulseResponse (const std::vector<float>&) {}

    const Voice& voice (int index) const { return voices[(std::size_t) index]; }

private:
    struct VoiceSample
    {
        float s;
        float pan = 0.0f; // -1 left .. 1 right
    };

    bool monophonic() const { return product == 56 || product == 62; }
    void clearVoice (Voice& voice) { voice = Voice {}; }
    // Starts a cleared voice on the note, stamped with the current note counter.
    void startVoice (Voice& voice, int note, float velocity, int drumType);
    Voice& choosePolyphonicVoice (int note);
    void sanitise (const float* values);
    void refreshConstants();
    bool stepEnvelope (Voice& voice);
    VoiceSample renderVoice (Voice& voice, double frequency);

    VoiceSample renderRegent (Voice& voice, double frequency);
    VoiceSample renderSoloist (Voice& voice, double frequency);
    VoiceSample renderBronze (Voice& voice, double frequency);
    void buildSkylineTables();
    void beginSkylineFrame();
    VoiceSample renderSkyline (Voice& voice, double frequency);
    VoiceSample renderSatinKeys (Voice& voice, double frequency);
    void refreshDrawbarGains();
    void beginChapelFrame();
    VoiceSample renderChapel (Voice& voice);
    VoiceSample renderThunderbox (Voice& voice);
    VoiceSample renderUndertow (Voice& voice, double frequency);

    ProductId product;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    double pitchBend = 0.0;
    double lfoPhase = 0.0;
    bool prepared = false;
    std::uint64_t noteCounter = 0;
    std::uint32_t noiseState = 6464791u;
    std::uint32_t frameCounter = 0; // frames processed: paces the occasional upkeep of rotating oscillators
    std::array<Voice, voiceCount> voices {};

    // The monophonic note stack: the stamp (0 = not held) and velocity of every held key.
    std::array<std::uint64_t, 128> noteStamps {};
    std::array<float, 128> noteVelocities {};

    // Sanitised values of the current frame, the raw values they came from, the row defaults.
    std::array<float, maxParameters> p {}, previousRaw {}, fallbackValues {};
    bool valuesStale = true;
    std::array<float, 4> frequencyRows {}; // the rows frequency-derived values were made with

    // Derived from the values, recomputed only when they change.
    double attackStep = 0.0, decayCoefficient = 0.0, releaseFactor = 0.0, glideCoefficient = 1.0;
    float outputGain = 0.0f;

    // Pan gains of the last pan value seen.
    float lastPan = 0.0f, lastPanLeft = 0.70710678f, lastPanRight = 0.70710678f;

    // Regent: the oscillators' detune factor and, for the current frame, each oscillator's
    // increment per hertz (vibrato and detune over the rate).
    double detune = 1.0;
    std::array<double, 2> regentSteps {};

    // Skyline: 3 families x 3 tables x 8 levels x 1025 samples, the current table blend.
    static constexpr int tableLength = 1024;
    std::vector<float> wavetables;
    int skylineTable = 0, skylineFamily = 0;
    double skylineTableBlend = 0.0, skylineFamilyBlend = 0.0;

    // Chapel: the shared tonewheels, each a unit vector (cos, sin) at its angle 2 pi x phase,
    // turned every frame by its per-frame rotation; their values, frequencies and the drawbar gains.
    std::array<double, wheelCount> wheelCos {}, wheelSin {}, wheelStepCos {}, wheelStepSin {};
    std::array<double, wheelCount> wheelAudible {}, noteFrequencies {};
    std::array<float, wheelCount> wheelValues {};
    std::array<float, 9> drawbarGains {};
    double wheelBend = 0.0;
    float rotaryPan = 0.0f;

    // Thunderbox: kit pitch factor, decay scale and the noise low-pass coefficient.
    double kitPitch = 1.0, drumDecay = 1.0, noiseCoefficient = 0.0;

    // Satin Keys: tremolo gain of the current frame; each mode's decay rate and weight.
    float tremolo = 1.0f;
    std::array<double, 4> modeRates {}, modeWeights {};

    // Bronze and Undertow: the one-pole output smoothers.
    std::array<float, 2> smoother {};
};

} // namespace veksuite
