#include "PluginLoader.h"

namespace
{
// An LV2 plug-in is known by its URI once the folder that holds its bundle has been searched:
// the URI that the search adds is the bundle's.
juce::String findLv2Uri (juce::LV2PluginFormat& format, const juce::File& bundle)
{
    const auto known = format.searchPathsForPlugins ({}, false, false);
    juce::StringArray added;
    for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false))
        if (! known.contains (uri))
            added.add (uri);
    return added.size() == 1 ? added[0] : juce::String();
}
} // namespace

LoadedPlugin loadPlugin (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin loaded;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath);
    if (! bundle.exists())
    {
        error = "no such bundle: " + bundlePath;
        return loaded;
    }

    auto identifier = bundle.getFullPathName();
    if (bundle.hasFileExtension ("lv2"))
    {
        auto lv2 = std::make_unique<juce::LV2PluginFormat>();
        identifier = findLv2Uri (*lv2, bundle);
        loaded.format = std::move (lv2);
    }
    else
    {
        loaded.format = std::make_unique<juce::VST3PluginFormat>();
    }

    juce::OwnedArray<juce::PluginDescription> types;
    if (identifier.isNotEmpty())
        loaded.format->findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        error = "not a loadable " + loaded.format->getName() + " bundle: " + bundlePath;
        return loaded;
    }

    loaded.description = *types.getFirst();
    loaded.instance = loaded.format->createInstanceFromDescription (loaded.description, sampleRate, blockSize, error);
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
