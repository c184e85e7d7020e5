/*
 * Walks the arguments once, left to right. Words without a leading "--" go to positional, each
 * "--set" value is appended to settings in order, and any other listed option goes to options,
 * where a repeat replaces the earlier value. The first unknown option, or an option with nothing
 * after it, stops parsing with error set.
 */
#pragma once

#include <juce_core/juce_core.h>

// Splits vek-host arguments into positional ones and "--option value" pairs; "--set" may repeat.
struct CommandLine
{
    juce::StringArray positional;
    juce::StringArray settings;
    juce::StringPairArray options;
    juce::String error;

    CommandLine (const juce::StringArray& arguments, const juce::StringArray& optionsWithValues)
    {
        for (int i = 0; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];
            if (! argument.startsWith ("--"))
            {
                positional.add (argument);
                continue;
            }
            if (! optionsWithValues.contains (argument) && argument != "--set")
            {
                error = "unknown option " + argument;
                return;
            }
            if (i + 1 >= arguments.size())
            {
                error = argument + " needs a value";
                return;
            }
            if (argument == "--set")
                settings.add (arguments[++i]);
            else
                options.set (argument, arguments[++i]);
        }
    }
};
