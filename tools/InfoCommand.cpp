/*
 * Loads a bundle prepared at 48 kHz and collects its description, bus, latency and MIDI figures.
 * It also gathers each parameter's name, default and bypass flag, and prints everything as one
 * JSON object on stdout.
 */
#include "Commands.h"
#include "PluginLoader.h"

namespace
{
juce::var describeParameter (juce::AudioProcessorParameter& parameter, const juce::AudioProcessorParameter* bypass)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", parameter.getName (1024));
    object->setProperty ("defaultNormalised", parameter.getDefaultValue());
    // The default is given both normalised and as the plug-in's own text for that value.
    object->setProperty ("defaultText", parameter.getText (parameter.getDefaultValue(), 1024));
    // True only for the very parameter object the plug-in reports as its bypass, compared by
    // address; a null bypass marks none.
    object->setProperty ("isBypass", &parameter == bypass);
    return object;
}
} // namespace

int runInfo (const juce::StringArray& arguments)
{
    if (arguments.size() != 1)
        return fail ("usage: vek-host info <bundle>");

    juce::String error;
    auto loaded = loadPreparedPlugin (arguments[0], error);
    if (loaded.instance == nullptr)
        return fail (error);
    auto& plugin = *loaded.instance;

    juce::Array<juce::var> parameters;
    // Parameters are listed in the plug-in's own order.
    for (auto* parameter : plugin.getParameters())
        parameters.add (describeParameter (*parameter, plugin.getBypassParameter()));

    const auto& description = loaded.description;
    auto* info = new juce::DynamicObject();
    info->setProperty ("name", description.name);
    info->setProperty ("vendor", description.manufacturerName);
    info->setProperty ("version", description.version);
    info->setProperty ("category", description.category);
    info->setProperty ("uniqueId", juce::String::toHexString (description.uniqueId)); // the host's hash of the VST3 class id
    info->setProperty ("isInstrument", description.isInstrument);
    info->setProperty ("inputChannels", plugin.getTotalNumInputChannels());
    info->setProperty ("outputChannels", plugin.getTotalNumOutputChannels());
    info->setProperty ("latencySamples", plugin.getLatencySamples());
    info->setProperty ("tailSeconds", plugin.getTailLengthSeconds());
    info->setProperty ("acceptsMidi", plugin.acceptsMidi());
    info->setProperty ("producesMidi", plugin.producesMidi());
    info->setProperty ("parameters", parameters);

    // Resources are released before printing; every figure above was read while the plug-in was
    // prepared.
    plugin.releaseResources();
    std::cout << juce::JSON::toString (juce::var (info)) << std::endl;
    return 0;
}
