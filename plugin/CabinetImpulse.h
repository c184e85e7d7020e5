#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Boxwood's cabinet impulse response outside the engine: reading it from an audio file, the
// linear resampling to the processing rate, and its three attributes in the host state.
namespace cabinet
{
// The engine takes at most this many taps; files give at most fileSampleLimit samples.
constexpr int maxTaps = 2048;
constexpr int fileSampleLimit = 65536;
// Stored samples beyond this magnitude are refused, when loading a file as when restoring a state.
constexpr float maxMagnitude = 4.0f;

// Linear resampling of a response (n >= 1) from sourceRate to targetRate, 1 to 2048 samples long.
std::vector<float> resampleImpulse (const std::vector<float>& source, double sourceRate, double targetRate);

// A WAV, AIFF or FLAC file's first two channels mixed to mono and resampled to sampleRate, at most
// 2048 samples; nothing when the file cannot be read, holds no samples or a sample beyond +-4.
std::optional<std::vector<float>> readImpulseFile (const juce::File& file, double sampleRate);

// Sets cabinetIR, cabinetName and cabinetRate on a state tree.
void writeAttributes (juce::ValueTree& state, const std::vector<float>& samples, const juce::String& name, double rate);

// Adds the cabinet attributes to a host state blob of Boxwood, for hosts that can reach the
// response only through the state; false, with the blob unchanged, for any other blob.
bool addToStateBlob (juce::MemoryBlock& blob, const std::vector<float>& samples, const juce::String& name, double rate);

// The samples of a cabinetIR attribute: nothing unless it decodes to 1 to 2048 finite floats of
// magnitude at most 4.
std::optional<std::vector<float>> decodeSamples (const juce::String& encoded);

// The stored rate of a restored state: a missing or non-finite value is the current rate, and the
// result is clamped to 8000..384000 Hz.
double restoredRate (const juce::ValueTree& state, double currentRate);
} // namespace cabinet
