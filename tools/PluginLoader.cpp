#include "PluginLoader.h"

#include <iostream>

namespace
{
// The URI of the plug-in an LV2 bundle describes: the subject its manifest types as lv2:Plugin.
// Searching folders cannot tell it when other bundles share the folder or the plug-in is already
// installed in a standard folder.
juce::String pluginUriInManifest (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const auto typed = manifest.indexOf ("a lv2:Plugin");
    const auto start = typed < 0 ? -1 : manifest.substring (0, typed).lastIndexOfChar ('<');
    const auto end = start < 0 ? -1 : manifest.indexOfChar (start, '>');
    return end > start ? manifest.substring (start + 1, end) : juce::String();
}

// Loads an LV2 bundle's folder and returns its plug-in's URI. LV2 hosts load the standard folders
// first and keep the first copy of a URI, so a copy installed there hides the bundle asked for:
// this says so on stderr rather than show the other copy silently.
juce::String findLv2Uri (juce::LV2PluginFormat& format, const juce::File& bundle)
{
    const auto uri = pluginUriInManifest (bundle);
    if (uri.isEmpty() || ! format.searchPathsForPlugins ({}, false, false).contains (uri))
        format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    else if (! format.getDefaultLocationsToSearch().isFileInPath (bundle, false))
        std::cerr << "vek-host: " << uri << " is also installed in a standard LV2 folder; hosts load that copy, not "
                  << bundle.getFullPathName() << std::endl;
    return uri;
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
