#pragma once

#include "DrumKit.h"
#include "Voice.h"
#include "VoiceLanes.h"
#include "catalogue/ProductDescriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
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
    // The instruments' ProductIds.
    static constexpr ProductId regent = 55, soloist = 56, bronze = 57, skyline = 58, satinKeys = 59, chapel = 60, thunderbox = 61, undertow = 62;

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
    using StereoSum = LaneMix;

    bool monophonic() const { return product == soloist || product == undertow; }
    void clearVoice (Voice& voice)
    {
        voice = Voice {};
        voicesChanged = true;
    }
    // Starts a cleared voice on the note, stamped with the current note counter.
    void startVoice (Voice& voice, int note, float velocity, int drumType);
    Voice& choosePolyphonicVoice (int note);
    void sanitise (const float* values);
    // Sanitises the raw values into p and refreshes what is derived from them.
    void takeValues (const float* raw);
    void refreshConstants();
    // One frame of the voice's envelope; false once its release has ended and freed the voice.
    // Inline: the voice loops call it for every sounding voice.
    bool stepEnvelope (Voice& voice);
    // The voice's frequency from its pitch and the bend, recomputed only when either moves.
    double voiceFrequency (Voice& voice)
    {
        const double bentPitch = voice.pitch + pitchBend;
        if (bentPitch != voice.frequencyPitch)
        {
            voice.frequencyPitch = bentPitch;
            voice.frequency = std::min (0.44 * sampleRate, 440.0 * std::pow (2.0, (bentPitch - 69.0) / 12.0));
        }
        return voice.frequency;
    }
    void beginFrame (const float* values);
    void renderCentredFrame (float& left, float& right, const float* values);
    void renderPolyphonicFrame (float& left, float& right, const float* values);
    StereoSum renderVoices();
    VoiceSample renderVoice (Voice& voice, double frequency);

    // Bronze and Satin Keys render all voices at once, one lane each (see VoiceLanes.h).
    bool rendersInLanes() const { return product == bronze || product == satinKeys; }
    void startLane (int lane);
    // Takes the voices' stages, velocities and frequencies into the lanes after note events.
    void refreshLanes();
    void setLaneDecayRate (int decay, double rate);
    // One frame of the decaying and sustained envelopes the lanes hold.
    void stepEnvelopesInLanes();
    StereoSum renderLanes();

    VoiceSample renderRegent (Voice& voice, double frequency);
    void deriveSoloistKnobs();
    float renderSoloist(); // voice 0's sample of the frame
    void deriveBronzeLane (int lane, double frequency);
    StereoSum renderBronzeLanes();
    void buildSkylineTables();
    void beginSkylineFrame();
    VoiceSample renderSkyline (Voice& voice, double frequency);
    void deriveSatinKeysLane (int lane, double frequency);
    void setSatinKeysGains();
    StereoSum renderSatinKeysLanes();
    void refreshDrawbarGains();
    void beginChapelFrame();
    VoiceSample renderChapel (Voice& voice);
    void syncDrumKit();
    void deriveDrumConstants();
    float renderThunderbox(); // every drum voice's sample of the frame, summed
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

    // Soloist: its rows as its frame uses them, converted once per change of the values.
    struct SoloistKnobs
    {
        double shape, width, sub, driveScale, cutoff, filterEnvelope, frameSeconds;
        float resonance;
    } soloistKnobs {};
    // The drive stage's output for the next frame, computed a frame ahead from the advanced
    // phases; valid while the increments and the knobs stay the same (a voice that starts
    // derives its increments anew).
    float soloistDrivenAhead = 0.0f;
    bool soloistAheadValid = false;
    // How many of the drive's next calls have phases clear of every edge (16 bits: it fits
    // beside the flag above, leaving the members after it where they were).
    std::uint16_t soloistClearSteps = 0;
    float soloistDrive (const Voice& voice);
    // Glide, frequency, envelope, increments and cutoff of the frame; false once the voice ends.
    bool deriveSoloistFrame (Voice& voice);

    // Thunderbox: kit pitch factor, decay scale and the noise low-pass coefficient; the drums'
    // oscillators and envelopes, packed again whenever a voice starts or stops.
    double kitPitch = 1.0, drumDecay = 1.0, noiseCoefficient = 0.0;
    DrumKit drumKit;
    bool voicesChanged = true;

    // Set by note events, bends and value changes: the monophonic voice's frame values (glide,
    // frequency, envelope stage, cutoff) may have moved. Soloist derives them again only then,
    // until it finds them settled (sustained, glide arrived).
    bool monoVoiceStale = true;

    // Satin Keys: tremolo gain of the current frame; each mode's decay rate and weight.
    float tremolo = 1.0f;
    std::array<double, 4> modeRates {}, modeWeights {};

    // Bronze and Satin Keys: the voices in lanes, how many lanes the loops run over (the power of
    // two that reaches the last sounding voice), whether note events wait to be taken in.
    VoiceLanes lanes;
    int lanesInUse = 0;
    bool lanesStale = true;
    // The lanes whose envelopes step one voice at a time, a bit each; the others (decaying and
    // sustained) step in vector lanes once four lanes or more are in use, below which a voice at a
    // time costs less.
    std::uint32_t movingEnvelopes = 0;
    bool envelopesInLanes() const { return lanesInUse >= 4; }
    std::array<double, 5> laneDecayRates {}, laneDecayFactors {}; // each decay's rate and factor

    // Bronze and Undertow: the one-pole output smoothers.
    std::array<float, 2> smoother {};
};

inline bool InstrumentEngine::stepEnvelope (Voice& voice)
{
    switch (voice.stage)
    {
        case Attack:
            voice.envelope = static_cast<float> (voice.envelope + attackStep);
            if (voice.envelope >= 1.0f)
            {
                voice.envelope = 1.0f;
                voice.stage = Decay;
            }
            break;
        case Decay:
            voice.envelope = decayedTowards (voice.envelope, p[3], decayCoefficient);
            if (reachedSustain (voice.envelope, p[3]))
            {
                voice.envelope = p[3];
                voice.stage = Sustain;
            }
            break;
        case Sustain: voice.envelope = p[3]; break;
        default:
            voice.envelope = static_cast<float> (voice.envelope * releaseFactor);
            if (voice.envelope < 1e-5f)
            {
                clearVoice (voice);
                return false;
            }
            break;
    }
    return true;
}

} // namespace veksuite
