#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class Processor;

// The editor's file flows: saving and loading ".vekpreset" files, and loading Boxwood's cabinet
// impulse response. A chooser runs asynchronously;
// its completion holds only a weak reference to the editor and reaches the Processor through it.
enum class PresetFileMode
{
    loadPreset = 0,
    savePreset = 1,
    loadImpulseResponse = 2
};

// Launches the native chooser for the mode into the editor's chooser slot (replacing any earlier
// chooser) and returns at once.
void launchFileChooser (juce::AudioProcessorEditor& editor, std::unique_ptr<juce::FileChooser>& chooser, PresetFileMode mode);

// What runs when a chooser of the editor finishes: nothing if the editor is gone or the user
// cancelled (the empty file), else completeFileChoice on the editor's Processor.
std::function<void (const juce::File&)> makeChoiceCompletion (juce::AudioProcessorEditor& editor, PresetFileMode mode);

// The shared completion routine, without any dialog.
void completeFileChoice (Processor& processor, const juce::File& chosen, PresetFileMode mode);

// Failures are reported in an asynchronous warning box; tests substitute a recorder.
using WarningPresenter = void (*) (const juce::String& title, const juce::String& message);
WarningPresenter substituteWarningPresenter (WarningPresenter presenter);
