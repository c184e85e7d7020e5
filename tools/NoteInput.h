#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The notes an instrument is rendered from, as a sequence with timestamps in seconds: read from a
// Standard MIDI File (every track merged), or parsed from a note list such as
// "C4@0:1/100,E4@0.5:0.5" (note name or MIDI number @ start in s : length in s [/ velocity 1..127],
// C4 = MIDI note 60, velocity 100 when left out). On failure both return false with a one-line
// reason.
bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& notes, juce::String& error);
bool parseNoteList (const juce::String& text, juce::MidiMessageSequence& notes, juce::String& error);

// The MIDI note number of a name such as "C4", "F#2", "Bb3" or "60"; -1 when it is none.
int noteNumberFromName (const juce::String& name);
