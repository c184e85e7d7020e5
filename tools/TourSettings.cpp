/*
 * A table maps product ids to one characterful setting, stored as a single ';'-separated text.
 * characterfulSetting searches it row by row and splits the matching row into "<name>=<value>"
 * items, giving an empty array for an id with no row. tourPhrase chooses between two constant
 * note-list phrases by product id. Neither function keeps any state, so they can be called in any
 * order.
 */
#include "TourSettings.h"

namespace
{
// ProductId and its setting, parameters separated by ';'.
struct CharacterfulSetting
{
    int productId;
    const char* settings;
};

// Ids run from 2 to 54 and each appears once; the search returns the first match, so a repeated id
// would hide its later row. A value must not contain ';', since that is the only separator; spaces
// and '/' inside names stay intact.
const CharacterfulSetting characterfulSettings[] = {
    { 2, "Input=24;Ratio=8;Release=60" },
    { 3, "Threshold=-30;Ratio=6;Attack=3" },
    { 4, "Drive=14;Threshold=-24" },
    { 5, "Crush=90;Blend=70" },
    { 6, "Attack=12;Sustain=-9" },
    { 7, "Threshold=-30;Range=80" },
    { 8, "Threshold=-40;Range=18" },
    { 9, "Input=12;Ceiling=-3" },
    { 10, "Low Threshold=-30;Mid Threshold=-30;High Threshold=-30;Ratio=6" },
    { 11, "Low Boost=8;High Boost=6;High Cut=3" },
    { 12, "HPF=80;Mid Frequency=2500;Mid Gain=6;High=4" },
    { 13, "Frequency=8000;Gain=9" },
    { 14, "Fundamental=60;Boost=9" },
    { 15, "60 Hz=6;4.8 kHz=-6;12 kHz=6" },
    { 16, "63 Hz=8;1 kHz=-6;8 kHz=6" },
    { 17, "Low Range=-4;Low Mid Range=0;High Mid Range=-3;High Range=-12;Threshold=-30;Q=1.5" },
    { 18, "Mid Low=3;Side Low=-6;Side High=6" },
    { 19, "Cutoff=500;Resonance=0.8;Envelope Tracking=2" },
    { 20, "Vowel=2;Rate=2;Depth=1.5" },
    { 21, "Drive=18;Wow=0.5" },
    { 22, "Drive=14;Head bump=6" },
    { 23, "Age=0.8;Noise=0.3;Flutter=0.7" },
    { 24, "Drive=20;Asymmetry=0.4" },
    { 25, "Drive=20;Low emphasis=9" },
    { 26, "Input=6;Drive=18" },
    { 27, "Drive=28;Symmetry=0.3" },
    { 28, "Fuzz=30;Tone=2000" },
    { 29, "Fold=8;Symmetry=0.6" },
    { 30, "Bits=6;Sample rate=6000" },
    { 31, "Size=1.6;Decay=6;Mix=0.5" },
    { 32, "Decay=5;Modulation=0.6;Mix=0.5" },
    { 33, "Tension=0.8;Drive=3;Mix=0.5" },
    { 34, "Size=0.5;Early / Late=0.2;Mix=0.5" },
    { 35, "Size=2;Decay=9;Predelay=60;Mix=0.5" },
    { 36, "Time=420;Feedback=0.7;Wow=0.7;Mix=0.5" },
    { 37, "Time=180;Feedback=0.75;Mix=0.5" },
    { 38, "Time L=250;Time R=375;Feedback=0.6;Mix=0.5" },
    { 39, "Feedback=0.6;Mix=0.5" },
    { 40, "Decay=6;Shimmer feedback=0.7;Mix=0.5" },
    { 41, "Rate=1;Depth=6;Mix=0.6" },
    { 42, "Feedback=0.7;Rate=0.2;Mix=0.5" },
    { 43, "Depth=1;Feedback=0.7;Mix=0.6" },
    { 44, "Fast=1;Drive=2;Mix=0.8" },
    { 45, "Rate=5;Depth=1;Pan mode=1;Mix=1" },
    { 46, "Width=1.8;Bass cutoff=200" },
    { 47, "Detune=20;Mix=0.6" },
    { 48, "Shift=300;Ring blend=0.5;Mix=0.6" },
    { 49, "Front=0.8;Clarity=9;Weight=6" },
    { 50, "Chromatic/Major/Minor=0;Retune=5" },
    { 51, "Voice 1=-5;Voice 2=7;Spread=1" },
    { 52, "Gain=32;Mid=-6;Presence=0.8" },
    { 53, "High cut=4000;Room=0.6" },
    { 54, "Drive=20;Low=6" },
};

// Two bars: C major then F major chords under a rising line (C4 = MIDI note 60).
constexpr const char* melodicPhrase = "C3@0:1.8/90,E3@0:1.8/90,G3@0:1.8/90,C4@0:0.45/110,E4@0.5:0.45/100,G4@1:0.45/100,C5@1.5:0.45/112,"
                                      "F3@2:1.8/90,A3@2:1.8/90,C4@2:1.8/90,A4@2:0.45/105,C5@2.5:0.45/100,F5@3:0.9/115";

// Kick 36, snare 38, closed hat 42, clap 39, tom 45, ride bell 53 (the General MIDI drum map).
constexpr const char* drumPhrase = "36@0:0.1/120,42@0:0.1/80,42@0.25:0.1/60,38@0.5:0.1/110,42@0.5:0.1/80,42@0.75:0.1/60,"
                                   "36@1:0.1/120,36@1.25:0.1/100,42@1:0.1/80,39@1.5:0.1/110,42@1.75:0.1/60,"
                                   "36@2:0.1/120,42@2:0.1/80,38@2.5:0.1/110,45@2.75:0.1/100,45@3:0.1/90,53@3.25:0.1/100,36@3.5:0.1/127";
} // namespace

juce::StringArray characterfulSetting (int productId)
{
    for (const auto& row : characterfulSettings)
        if (row.productId == productId)
            return juce::StringArray::fromTokens (row.settings, ";", {});
    return {};
}

juce::String tourPhrase (int productId)
{
    // Only id 61 gets the drum pattern; every other id, effects included, gets the melodic phrase.
    return productId == 61 ? drumPhrase : melodicPhrase;
}
