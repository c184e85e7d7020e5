/*
 * Defines constant parameter-row tables for the dynamics, equaliser and filter products and a
 * table that maps each ProductId from 2 to 20 to a name, a description, an ARGB accent and its
 * rows. buildDynamicsDescriptor passes that table, the requested id and a fallback entry to
 * describe. Each row is an id, a label, a minimum, a maximum, a default and a unit. The editor
 * makes one control per row in this order, binds it to the processor's parameter tree by the row's
 * id, and picks its faders by row index. Reordering rows therefore changes which controls become
 * faders.
 */
#include "CatalogueEntry.h"

// Dynamics family, ProductIds 2..20: compressors, transient shaper, gate, de-esser, limiter,
// equalisers and filters. Rows are in the order the engine reads them.
namespace veksuite
{
namespace
{


// The editor binds each control by the first string, the id, while the second string, the label,
// is only display text. Here "colour" is shown as Iron, and renaming an id breaks the binding
// unless the parameter with that id changes too.
constexpr ParameterSpec kestrelRows[] = {
    {"input", "Input", -12.0f, 36.0f, 12.0f, "dB"},
    {"attack", "Attack", 0.02f, 5.0f, 0.2f, "ms"},
    {"release", "Release", 20.0f, 1200.0f, 100.0f, "ms"},
    {"ratio", "Ratio", 2.0f, 20.0f, 4.0f, ":1"},
    {"output", "Output", -30.0f, 18.0f, -6.0f, "dB"},
    {"colour", "Iron", 0.0f, 1.0f, 0.25f, ""},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Every default in this table lies inside its own minimum..maximum. The Mix row runs from 0 to 100
// percent, unlike the Time family, which uses a 0..1 fraction.
constexpr ParameterSpec harrierRows[] = {
    {"threshold", "Threshold", -48.0f, 0.0f, -18.0f, "dB"},
    {"ratio", "Ratio", 1.0f, 10.0f, 4.0f, ":1"},
    {"attack", "Attack", 0.1f, 100.0f, 10.0f, "ms"},
    {"release", "Release", 30.0f, 1500.0f, 200.0f, "ms"},
    {"sc_hpf", "SC HPF", 20.0f, 500.0f, 80.0f, "Hz"},
    {"knee", "Knee", 0.0f, 18.0f, 6.0f, "dB"},
    {"makeup", "Makeup", -12.0f, 24.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Drive sits first and Threshold second. No row of product 4 is a fader in the editor, so all
// eight rows are drawn as rotary knobs.
constexpr ParameterSpec ospreyRows[] = {
    {"drive", "Drive", 0.0f, 24.0f, 6.0f, "dB"},
    {"threshold", "Threshold", -36.0f, 0.0f, -12.0f, "dB"},
    {"recovery", "Recovery", 60.0f, 2000.0f, 400.0f, "ms"},
    {"balance", "Balance", -6.0f, 6.0f, 0.0f, "dB"},
    {"attack", "Attack", 1.0f, 100.0f, 20.0f, "ms"},
    {"warmth", "Warmth", 0.0f, 1.0f, 0.3f, ""},
    {"output", "Output", -24.0f, 18.0f, -3.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Tone is a frequency from 500 to 18000 Hz, with a default of 8000 Hz. Crush and Blend are
// percentages on the same 0..100 scale as Mix.
constexpr ParameterSpec shrikeRows[] = {
    {"crush", "Crush", 0.0f, 100.0f, 60.0f, "%"},
    {"attack", "Attack", 0.1f, 50.0f, 3.0f, "ms"},
    {"sustain", "Sustain", 30.0f, 1500.0f, 250.0f, "ms"},
    {"blend", "Blend", 0.0f, 100.0f, 50.0f, "%"},
    {"tone", "Tone", 500.0f, 18000.0f, 8000.0f, "Hz"},
    {"output", "Output", -24.0f, 12.0f, 0.0f, "dB"},
};

// Attack and Sustain are gains in dB here, not times. For product 6 the editor draws rows 0 and 1
// as faders, so these two must stay first.
constexpr ParameterSpec starlingRows[] = {
    {"attack", "Attack", -18.0f, 18.0f, 3.0f, "dB"},
    {"sustain", "Sustain", -18.0f, 18.0f, 0.0f, "dB"},
    {"sensitivity", "Sensitivity", 0.0f, 100.0f, 50.0f, "%"},
    {"length", "Length", 20.0f, 500.0f, 100.0f, "ms"},
    {"output", "Output", -24.0f, 12.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Release starts at 5 ms, while Hold may be 0 ms. Expansion is a ratio from 1 to 20 with a default
// of 8.
constexpr ParameterSpec heronRows[] = {
    {"threshold", "Threshold", -80.0f, 0.0f, -40.0f, "dB"},
    {"range", "Range", 0.0f, 90.0f, 60.0f, "dB"},
    {"hold", "Hold", 0.0f, 500.0f, 50.0f, "ms"},
    {"release", "Release", 5.0f, 1500.0f, 100.0f, "ms"},
    {"attack", "Attack", 0.05f, 50.0f, 1.0f, "ms"},
    {"hysteresis", "Hysteresis", 0.0f, 18.0f, 6.0f, "dB"},
    {"expansion", "Expansion", 1.0f, 20.0f, 8.0f, ":1"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Listen is unitless from 0 to 1 and defaults to 0. Width uses "Q" as its unit, so its value box
// shows a bandwidth figure.
constexpr ParameterSpec ploverRows[] = {
    {"frequency", "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz"},
    {"threshold", "Threshold", -60.0f, 0.0f, -24.0f, "dB"},
    {"range", "Range", 0.0f, 24.0f, 9.0f, "dB"},
    {"listen", "Listen", 0.0f, 1.0f, 0.0f, ""},
    {"width", "Width", 0.4f, 4.0f, 1.0f, "Q"},
    {"release", "Release", 10.0f, 300.0f, 70.0f, "ms"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// For product 9 the editor makes rows 0 (Ceiling) and 3 (Input) faders. Inserting or moving a row
// ahead of Input changes which control becomes the second fader.
constexpr ParameterSpec condorRows[] = {
    {"ceiling", "Ceiling", -18.0f, 0.0f, -1.0f, "dB"},
    {"lookahead", "Lookahead", 0.1f, 10.0f, 5.0f, "ms"},
    {"release", "Release", 5.0f, 1000.0f, 100.0f, "ms"},
    {"input", "Input", -12.0f, 36.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// The two crossover ranges, 60..1000 Hz and 1200..12000 Hz, do not overlap, so the low crossover
// stays below the high one for any pair of settings. Rows 2..4, the three thresholds, are the
// faders for product 10.
constexpr ParameterSpec merlinRows[] = {
    {"low_x", "Low Crossover", 60.0f, 1000.0f, 180.0f, "Hz"},
    {"high_x", "High Crossover", 1200.0f, 12000.0f, 3500.0f, "Hz"},
    {"low_threshold", "Low Threshold", -48.0f, 0.0f, -18.0f, "dB"},
    {"mid_threshold", "Mid Threshold", -48.0f, 0.0f, -18.0f, "dB"},
    {"high_threshold", "High Threshold", -48.0f, 0.0f, -18.0f, "dB"},
    {"ratio", "Ratio", 1.0f, 12.0f, 3.0f, ":1"},
    {"makeup", "Makeup", -12.0f, 24.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Each band has a separate boost row and a separate cut row, both 0..18 dB, so both can be raised
// at once. Product 11 is the first of ids 11..18, for which the editor adds a spectrum view.
constexpr ParameterSpec garnetRows[] = {
    {"low_boost", "Low Boost", 0.0f, 18.0f, 0.0f, "dB"},
    {"low_cut", "Low Cut", 0.0f, 18.0f, 0.0f, "dB"},
    {"low_freq", "Low Frequency", 30.0f, 300.0f, 80.0f, "Hz"},
    {"high_boost", "High Boost", 0.0f, 18.0f, 0.0f, "dB"},
    {"high_cut", "High Cut", 0.0f, 18.0f, 0.0f, "dB"},
    {"high_freq", "High Frequency", 2000.0f, 16000.0f, 8000.0f, "Hz"},
    {"bandwidth", "Bandwidth", 0.3f, 3.0f, 0.7f, "Q"},
    {"output", "Output", -18.0f, 12.0f, 0.0f, "dB"},
};

// The HPF default of 20 Hz equals its minimum. Gain rows are symmetric from -18 to +18 dB around a
// 0 dB default.
constexpr ParameterSpec opalRows[] = {
    {"hpf", "HPF", 20.0f, 400.0f, 20.0f, "Hz"},
    {"low", "Low", -18.0f, 18.0f, 0.0f, "dB"},
    {"mid_freq", "Mid Frequency", 150.0f, 8000.0f, 1000.0f, "Hz"},
    {"mid_gain", "Mid Gain", -18.0f, 18.0f, 0.0f, "dB"},
    {"mid_q", "Mid Q", 0.3f, 5.0f, 0.8f, "Q"},
    {"high", "High", -18.0f, 18.0f, 0.0f, "dB"},
    {"output", "Output", -18.0f, 18.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

constexpr ParameterSpec zephyrRows[] = {
    {"frequency", "Frequency", 2000.0f, 20000.0f, 10000.0f, "Hz"},
    {"gain", "Gain", -18.0f, 18.0f, 0.0f, "dB"},
    {"slope", "Slope", 0.25f, 1.0f, 0.7f, ""},
    {"output", "Output", -18.0f, 18.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Resonance is a Q from 0.5 to 3.0, and its default is 0.707.
constexpr ParameterSpec basaltRows[] = {
    {"low_cut", "Low Cut", 15.0f, 150.0f, 25.0f, "Hz"},
    {"fundamental", "Fundamental", 30.0f, 350.0f, 80.0f, "Hz"},
    {"boost", "Boost", -18.0f, 18.0f, 3.0f, "dB"},
    {"resonance", "Resonance", 0.5f, 3.0f, 0.707f, "Q"},
    {"output", "Output", -18.0f, 18.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// The band frequencies appear only in the labels, while the ids are gain1..gain6. The editor draws
// rows 0..5, the six gains, as faders for product 15, and the Frequency Scale and Global Q rows as
// knobs.
constexpr ParameterSpec lancetRows[] = {
    {"gain1", "60 Hz", -18.0f, 18.0f, 0.0f, "dB"},
    {"gain2", "180 Hz", -18.0f, 18.0f, 0.0f, "dB"},
    {"gain3", "540 Hz", -18.0f, 18.0f, 0.0f, "dB"},
    {"gain4", "1.6 kHz", -18.0f, 18.0f, 0.0f, "dB"},
    {"gain5", "4.8 kHz", -18.0f, 18.0f, 0.0f, "dB"},
    {"gain6", "12 kHz", -18.0f, 18.0f, 0.0f, "dB"},
    {"frequency", "Frequency Scale", 0.5f, 1.5f, 1.0f, "x"},
    {"q", "Global Q", 0.25f, 10.0f, 1.0f, "Q"},
};

// The table has thirteen rows, twelve band gains plus Master. The editor's rule for product 16,
// row <= 12, draws every one of them as a fader.
constexpr ParameterSpec mosaicRows[] = {
    {"gain1", "31 Hz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain2", "63 Hz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain3", "125 Hz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain4", "250 Hz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain5", "500 Hz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain6", "1 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain7", "2 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain8", "3 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain9", "4 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain10", "6 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain11", "8 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"gain12", "16 kHz", -15.0f, 15.0f, 0.0f, "dB"},
    {"master", "Master", -24.0f, 12.0f, 0.0f, "dB"},
};

// The four Range rows default to -6 dB and are the faders (rows 0..3) for product 17. Threshold
// and Mix follow the two shared shaping rows.
constexpr ParameterSpec tidewaterRows[] = {
    {"range1", "Low Range", -18.0f, 18.0f, -6.0f, "dB"},
    {"range2", "Low Mid Range", -18.0f, 18.0f, -6.0f, "dB"},
    {"range3", "High Mid Range", -18.0f, 18.0f, -6.0f, "dB"},
    {"range4", "High Range", -18.0f, 18.0f, -6.0f, "dB"},
    {"frequency", "Frequency Scale", 0.5f, 2.0f, 1.0f, "x"},
    {"q", "Q", 0.4f, 5.0f, 1.0f, "Q"},
    {"threshold", "Threshold", -60.0f, 0.0f, -24.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// The Low Frequency range (40..1000 Hz) and the High Frequency range (1500..16000 Hz) do not
// overlap, so the low shelf's corner always sits below the high shelf's.
constexpr ParameterSpec janusRows[] = {
    {"mid_low", "Mid Low", -18.0f, 18.0f, 0.0f, "dB"},
    {"mid_high", "Mid High", -18.0f, 18.0f, 0.0f, "dB"},
    {"side_low", "Side Low", -18.0f, 18.0f, 0.0f, "dB"},
    {"side_high", "Side High", -18.0f, 18.0f, 0.0f, "dB"},
    {"low_freq", "Low Frequency", 40.0f, 1000.0f, 180.0f, "Hz"},
    {"high_freq", "High Frequency", 1500.0f, 16000.0f, 6000.0f, "Hz"},
    {"output", "Output", -18.0f, 18.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Envelope Tracking is signed in octaves, from -4 to +4, with a default of 0.
constexpr ParameterSpec spireRows[] = {
    {"cutoff", "Cutoff", 20.0f, 20000.0f, 3000.0f, "Hz"},
    {"resonance", "Resonance", 0.0f, 1.0f, 0.2f, ""},
    {"drive", "Drive", 0.0f, 30.0f, 6.0f, "dB"},
    {"tracking", "Envelope Tracking", -4.0f, 4.0f, 0.0f, "oct"},
    {"response", "Response", 1.0f, 500.0f, 50.0f, "ms"},
    {"output", "Output", -24.0f, 12.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Vowel is a continuous 0..4 value, not a list of choices, and Shift is in semitones from -12 to
// +12.
constexpr ParameterSpec vesperRows[] = {
    {"vowel", "Vowel", 0.0f, 4.0f, 0.0f, ""},
    {"morph", "Morph", -1.0f, 1.0f, 0.0f, ""},
    {"rate", "Rate", 0.0f, 8.0f, 0.4f, "Hz"},
    {"depth", "Depth", 0.0f, 2.0f, 0.4f, ""},
    {"resonance", "Resonance", 1.0f, 15.0f, 5.0f, "Q"},
    {"shift", "Shift", -12.0f, 12.0f, 0.0f, "st"},
    {"output", "Output", -18.0f, 18.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 100.0f, 100.0f, "%"},
};

// Each entry pairs an id with its name, description, accent colour and row table, and the ids run
// 2..20 with no gaps or repeats. The accent's top byte is alpha, here always FF. The editor
// derives its panel text colour from the accent, so entries that share 0xFFB7BAC0 get the same
// text colour.
constexpr CatalogueEntry products[] = {
    entry (2, "Kestrel", "Fast feedback compressor", 0xFF404650, kestrelRows),
    entry (3, "Harrier", "Linked bus compressor", 0xFFB7BAC0, harrierRows),
    entry (4, "Osprey", "Program-dependent variable mu", 0xFFC4AA78, ospreyRows),
    entry (5, "Shrike", "Aligned parallel destruction", 0xFFA73732, shrikeRows),
    entry (6, "Starling", "Dual-envelope transient shaping", 0xFFB7BAC0, starlingRows),
    entry (7, "Heron", "Hysteretic gate and expander", 0xFF414E45, heronRows),
    entry (8, "Plover", "Split-band sibilance control", 0xFFE7DDC8, ploverRows),
    entry (9, "Condor", "Lookahead sample-peak limiter", 0xFF30333A, condorRows),
    entry (10, "Merlin", "Complementary three-band compression", 0xFFB7BAC0, merlinRows),
    entry (11, "Garnet", "Interacting passive-style curves", 0xFFB8794B, garnetRows),
    entry (12, "Opal", "Console channel equalizer", 0xFFB7BAC0, opalRows),
    entry (13, "Zephyr", "Variable-turnover high shelf", 0xFFDBCCA0, zephyrRows),
    entry (14, "Basalt", "Resonant bass foundation", 0xFF485C72, basaltRows),
    entry (15, "Lancet", "Six independent gain bands", 0xFFB7BAC0, lancetRows),
    entry (16, "Mosaic", "Twelve proportional-Q bands", 0xFF34373D, mosaicRows),
    entry (17, "Tidewater", "Four independently detected dynamic bells", 0xFFB7BAC0, tidewaterRows),
    entry (18, "Janus", "Normalized mid/side shelves", 0xFFB7BAC0, janusRows),
    entry (19, "Spire", "2x nonlinear four-pole ladder", 0xFF4B443C, spireRows),
    entry (20, "Vesper", "Morphing parallel vowel resonators", 0xFFD9C99D, vesperRows),
};

// The entry handed to describe as the fallback has id 0, a null row pointer and a count of 0, so
// it supplies no parameter rows at all.
constexpr CatalogueEntry fallback { 0, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0xFFB7BAC0, nullptr, 0 };

} // namespace

// Only forwards to describe with this file's product table and fallback entry.
ProductDescriptor buildDynamicsDescriptor (ProductId id)
{
    return describe (products, id, fallback);
}

} // namespace veksuite
