#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Host-side parameter handling for vek-host, for a loaded bundle or the Processor itself: finding a
// parameter by its name, and setting plain values ("Low Range=-12") through the plug-in's own text
// conversion, with range checks.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name);

// Applies "name=value" settings; on failure returns false with a one-line reason that names the
// product and its parameters or the allowed range.
bool applySettings (juce::AudioProcessor& plugin, const juce::StringArray& settings, juce::String& error);

// Every parameter as {name, normalised value, text}.
juce::var describeParameterValues (juce::AudioProcessor& plugin);
