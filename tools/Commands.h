#pragma once

#include <juce_core/juce_core.h>

// One function per vek-host command. Each prints its result on stdout and returns the process
// exit status; failures print one line on stderr.
int runInfo (const juce::StringArray& arguments);
int runRender (const juce::StringArray& arguments);
int runState (const juce::StringArray& arguments);
int runProgramme (const juce::StringArray& arguments);
int runActivity (const juce::StringArray& arguments);
int runSnapshot (const juce::StringArray& arguments);
int runEditor (const juce::StringArray& arguments);
int runTour (const juce::StringArray& arguments);

int fail (const juce::String& message);
