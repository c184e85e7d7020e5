/*
 * Turns note input into a sorted MidiMessageSequence timed in seconds. A note list is split at
 * commas, and each item yields a channel-1 note-on at its start and a note-off at start plus
 * length. Any invalid item rejects the whole list. A MIDI file has its tick times converted to
 * seconds before all its tracks are merged.
 */
#include "NoteInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int defaultVelocity = 100;

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    // Only unsigned decimals with at most one dot pass, so negative starts, exponents and "1.2.3"
    // are rejected.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return false;
    value = trimmed.getDoubleValue();
    return true;
}
} // namespace

int noteNumberFromName (const juce::String& name)
{
    const auto text = name.trim();
    // Plain numbers need up to three digits and at most 127, so "60" gives 60, while "128" and
    // "0060" give -1; an empty name also ends here as -1.
    if (text.containsOnly ("0123456789"))
        return text.isNotEmpty() && text.length() <= 3 && text.getIntValue() <= 127 ? text.getIntValue() : -1;

    // Semitones of the letters C D E F G A B above C.
    const juce::String letters ("CDEFGAB");
    const int semitones[] = { 0, 2, 4, 5, 7, 9, 11 };
    const int letter = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (text[0]));
    if (letter < 0)
        return -1;
    int note = semitones[letter];
    int index = 1;
    // A '#' raises the note a semitone and a lowercase 'b' lowers it; the letter itself is matched
    // case-insensitively.
    if (text[index] == '#')
        ++note, ++index;
    else if (text[index] == 'b')
        --note, ++index;

    const auto octave = text.substring (index);
    // The octave must be digits, optionally after a single leading minus.
    if (! octave.trimCharactersAtStart ("-").containsOnly ("0123456789") || octave.trimCharactersAtStart ("-").isEmpty() || octave.lastIndexOfChar ('-') > 0)
        return -1;
    // Octave -1 starts at MIDI 0: "F#2" is 5 + 1 + (2 + 1) * 12 = 42, "C4" is 60, and anything
    // outside 0..127 gives -1.
    note += (octave.getIntValue() + 1) * 12;
    return note >= 0 && note <= 127 ? note : -1;
}

bool parseNoteList (const juce::String& text, juce::MidiMessageSequence& notes, juce::String& error)
{
    for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
    {
        const auto note = noteNumberFromName (item.upToFirstOccurrenceOf ("@", false, false));
        const auto timing = item.fromFirstOccurrenceOf ("@", false, false);
        const auto velocityText = timing.fromFirstOccurrenceOf ("/", false, false);
        const auto times = timing.upToFirstOccurrenceOf ("/", false, false);
        double start = 0.0, length = 0.0, velocity = defaultVelocity;
        // When a '/' is present, the velocity must be a whole number from 1 to 127; the length
        // must be above zero, while the start may be zero.
        const bool valid = note >= 0 && item.containsChar ('@') && times.containsChar (':')
                           && parseNumber (times.upToFirstOccurrenceOf (":", false, false), start)
                           && parseNumber (times.fromFirstOccurrenceOf (":", false, false), length) && length > 0.0
                           && (! timing.containsChar ('/') || (parseNumber (velocityText, velocity) && velocity >= 1.0 && velocity <= 127.0 && velocity == std::floor (velocity)));
        if (! valid)
        {
            error = "expected <note>@<start s>:<length s>[/<velocity 1..127>] such as C4@0:1/100, got: " + item.trim();
            return false;
        }
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity).withTimeStamp (start));
        notes.addEvent (juce::MidiMessage::noteOff (1, note).withTimeStamp (start + length));
    }
    if (notes.getNumEvents() == 0)
    {
        error = "the note list is empty";
        return false;
    }
    notes.sort();
    return true;
}

bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& notes, juce::String& error)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
    {
        error = "cannot read a Standard MIDI File from " + file.getFullPathName();
        return false;
    }
    midiFile.convertTimestampTicksToSeconds();
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
        notes.addSequence (*midiFile.getTrack (track), 0.0);
    notes.sort();
    return true;
}
