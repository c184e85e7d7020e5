/*
 * Takes the first argument as the command name, removes it, and hands the rest to the matching run
 * function, whose return value becomes the exit status. An unknown or missing command prints the
 * usage line and exits with 1.
 */
#include "Commands.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <utility>

// vek-host: a command-line VST3 host for the suite's bundles.
int fail (const juce::String& message)
{
    std::cerr << "vek-host: " << message << std::endl;
    return 1;
}

int main (int argc, char* argv[])
{
    // Keeps JUCE's GUI and message system initialised until main returns.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const auto command = arguments.isEmpty() ? juce::String() : arguments[0];
    arguments.remove (0);

    using Command = int (*) (const juce::StringArray&);
    const std::pair<const char*, Command> commands[] = {
        { "info", runInfo }, { "render", runRender }, { "state", runState }, { "editor", runEditor },
        { "programme", runProgramme }, { "activity", runActivity }, { "snapshot", runSnapshot }, { "tour", runTour },
    };
    for (const auto& [name, run] : commands)
        if (command == name)
            return run (arguments);

    return fail ("usage: vek-host info|render|state|editor <bundle> ... | render --product <id> ... | programme <out.wav> | activity <in.wav> ... | snapshot --product <id> <out.png> | tour <folder>");
}
