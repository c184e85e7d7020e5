#pragma once

#include "Engine.h"
#include "catalogue/ProductDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class Editor;

// The plug-in's audio processor. Everything product-specific (name, parameters, engine, buses,
// MIDI, tail, state) follows from the ProductId given to the constructor.
class Processor : public juce::AudioProcessor
{
public:
    static constexpr int spectrumCapacity = 16384;
    static constexpr int waveformLength = 256;

    explicit Processor (int id);
    ~Processor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // setStateInformation's work; false when the blob was refused and nothing changed.
    bool applyState (const void* data, int sizeInBytes);
    // The XML of a state blob or preset file, or null when the blob is malformed.
    static std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);
    // True when the XML is a VekState of this product (or names no product at all).
    bool isStateOfThisProduct (const juce::XmlElement& xml) const;

    // The editor's DEFAULT button: every row back to its default, one host gesture each.
    void resetToDefaults();
    // The editor's SAVE and LOAD buttons: asynchronous choosers held by the editor.
    void savePreset (Editor& editor);
    void loadPreset (Editor& editor);

private:
    // Instruments have only the stereo output; every other product a stereo input and output.
    static BusesProperties busesFor (int productId);

    // The per-frame loop shared by processBlock and processBlockBypassed.
    void processFrames (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void handleMidi (const juce::MidiMessage& message);
    float smoothTowards (float value, float target) const;
    void publishSpectrumFrame (float left, float right);
    void publishWaveformSample (float left);
    bool feedsSpectrum() const { return productId >= 11 && productId <= 18; }

    std::unique_ptr<Engine> engine;
    std::array<std::atomic<float>*, veksuite::maxParameters> parameterValues {};
    std::array<float, veksuite::maxParameters> smoothedValues {};
    std::atomic<float>* bypassValue = nullptr;
    float smoothingCoefficient = 0.001f;
    float wetMix = 1.0f;
    std::vector<float> dryDelayLeft, dryDelayRight;
    std::size_t dryDelayIndex = 0;
    std::array<bool, 128> heldNotes {}, sustainedNotes {};
    bool sustainPedal = false;
    double sampleRate = 48000.0;
    double cabinetRate = 48000.0;
    std::vector<float> cabinetImpulse;

public:
    // Output frames of the equaliser products for the editor's analyser: single producer (audio
    // thread, writes frames and spectrumWriteCount), single consumer (writes spectrumReadCount).
    std::array<std::array<float, 2>, spectrumCapacity> spectrumFifo {};
    std::atomic<std::uint32_t> spectrumWriteCount { 0 }, spectrumReadCount { 0 };
    std::atomic<double> analyserSampleRate { 48000.0 };
    std::array<std::atomic<float>, 4> bandMeters {};

    const int productId;
    const veksuite::ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState;

    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, reductionMeter { 0.0f };
    // Every eighth left output sample, read by the editor without ordering.
    std::array<std::atomic<float>, waveformLength> waveform {};
    std::atomic<std::uint32_t> waveformWriteCount { 0 };
    std::uint32_t waveformSampleCount = 0; // frames since construction; only the audio thread uses it
    juce::String cabinetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
