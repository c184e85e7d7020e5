#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a VST3 bundle through JUCE's VST3 hosting, i.e. through the module's exported entry
// points, exactly as a DAW would.
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// On failure the instance is null and error holds a one-line reason.
LoadedPlugin loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error);

// The same, prepared to play at 48 kHz in 512-frame blocks (the info, state and editor commands).
LoadedPlugin loadPreparedPlugin (const juce::String& bundlePath, juce::String& error);
