#include "PluginLoader.h"

LoadedPlugin loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin loaded;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundlePath;
        return loaded;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "not a loadable VST3 bundle: " + bundlePath;
        return loaded;
    }

    loaded.description = *types.getFirst();
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, error);
    if (loaded.instance == nullptr && error.isEmpty())
        error = "the plug-in in " + bundlePath + " could not be instantiated";
    return loaded;
}

LoadedPlugin loadPreparedPlugin (const juce::String& bundlePath, juce::String& error)
{
    auto loaded = loadPlugin (bundlePath, 48000.0, 512, error);
    if (loaded.instance != nullptr)
        loaded.instance->prepareToPlay (48000.0, 512);
    return loaded;
}
