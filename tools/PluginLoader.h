#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a plug-in bundle through JUCE's hosting, exactly as a DAW would: a ".vst3" bundle through
// the module's exported VST3 entry points, a ".lv2" bundle through its manifest and LV2 descriptor.
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// On failure the instance is null and error holds a one-line reason.
LoadedPlugin loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error);

// The same, prepared to play at 48 kHz in 512-frame blocks (the info, state and editor commands).
LoadedPlugin loadPreparedPlugin (const juce::String& bundlePath, juce::String& error);
