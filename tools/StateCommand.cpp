/*
 * Loads a plug-in bundle and either saves its state after applying --set values and an optional
 * cabinet response, or restores a saved state. In both cases it prints the resulting parameter
 * values as JSON and releases the plug-in.
 */
#include "CabinetOption.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostParameters.h"
#include "PluginLoader.h"

// vek-host state: saves or restores the plug-in's host state through the VST3 interface, as a DAW
// does with a session.
namespace
{
constexpr const char* usage = "usage: vek-host state <bundle> --save <file> [--set <parameter name>=<value>]... [--ir <response.wav>] | --load <file>";
} // namespace

int runState (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "--save", "--load", "--ir" });
    if (line.error.isNotEmpty())
        return fail (line.error + "; " + usage);
    const bool saving = line.options.containsKey ("--save");
    // Exactly one of --save and --load must appear, since saving equal to having --load means both
    // or neither; --set and --ir are accepted only with --save.
    if (line.positional.size() != 1 || saving == line.options.containsKey ("--load") || (! saving && (! line.settings.isEmpty() || line.options.containsKey ("--ir"))))
        return fail (usage);

    juce::String error;
    auto loaded = loadPreparedPlugin (line.positional[0], error);
    if (loaded.instance == nullptr)
        return fail (error);
    auto& plugin = *loaded.instance;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (line.options.getValue (saving ? "--save" : "--load", {}));
    // Settings and the cabinet go in before getStateInformation, so the saved state carries them.
    if (saving)
    {
        if (! applySettings (plugin, line.settings, error))
            return fail (error);
        if (line.options.containsKey ("--ir") && ! loadCabinetThroughState (plugin, line.options["--ir"], 48000.0, error))
            return fail (error);
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        if (! file.replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write " + file.getFullPathName());
    }
    else
    {
        juce::MemoryBlock state;
        if (! file.loadFileAsData (state))
            return fail ("cannot read " + file.getFullPathName());
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }

    // Printed after setStateInformation, these are the values the restored state produced.
    std::cout << juce::JSON::toString (describeParameterValues (plugin)) << std::endl;
    plugin.releaseResources();
    return 0;
}
