/*
 * Defines the parameter rows for the instrument products, ids 55 to 62, and the table that pairs
 * each id with its texts, accent and rows. buildInstrumentDescriptor hands that table, the id and
 * a fallback to describe. Most tables start with one shared Output row and four envelope rows
 * built by small constexpr helpers, so the range and unit stay identical across products and only
 * the default differs. The editor makes faders from fixed row indices for Chapel and Thunderbox,
 * so these rows must keep their positions.
 */
#include "CatalogueEntry.h"

// Instrument family, ProductIds 55..62. Rows 0..4 are the shared output and envelope rows with
// per-product defaults (Thunderbox puts its own rows at 3 and 4); there is no Mix row.
namespace veksuite
{
namespace
{

// The row is shared by every table, with the same -48..+6 dB range and a -9 dB default in each.
constexpr ParameterSpec outputRow { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" };

// These helpers fix the id, label, range and unit and take only the default. For example,
// attackRow (0.008f) yields {"attack", "Attack", 0.001, 5.0, 0.008, "s"}. The four envelope times
// are in seconds, unlike the millisecond rows of the effect families.
constexpr ParameterSpec attackRow (float defaultValue) { return { "attack", "Attack", 0.001f, 5.0f, defaultValue, "s" }; }
constexpr ParameterSpec decayRow (float defaultValue) { return { "decay", "Decay", 0.01f, 12.0f, defaultValue, "s" }; }
constexpr ParameterSpec sustainRow (float defaultValue) { return { "sustain", "Sustain", 0.0f, 1.0f, defaultValue, "" }; }
constexpr ParameterSpec releaseRow (float defaultValue) { return { "release", "Release", 0.005f, 8.0f, defaultValue, "s" }; }

// The table has fifteen rows, with the five shared rows at 0..4 and the product-specific
// oscillator, filter, vibrato and spread rows from row 5.
constexpr ParameterSpec regentRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (0.35f),
    sustainRow (0.7f),
    releaseRow (0.3f),
    {"shape", "Saw / Pulse", 0.0f, 1.0f, 0.25f, ""},
    {"detune", "Oscillator Detune", 0.0f, 35.0f, 8.0f, "cent"},
    {"pulse", "Pulse Width", 0.1f, 0.9f, 0.5f, ""},
    {"cutoff", "Cutoff", 30.0f, 18000.0f, 4500.0f, "Hz"},
    {"resonance", "Resonance", 0.0f, 1.0f, 0.18f, ""},
    {"filterenv", "Filter Envelope", 0.0f, 5.0f, 1.8f, "oct"},
    {"tracking", "Key Tracking", 0.0f, 1.0f, 0.5f, ""},
    {"lforate", "Vibrato Rate", 0.05f, 15.0f, 5.0f, "Hz"},
    {"lfodepth", "Vibrato Depth", 0.0f, 1.0f, 0.02f, "st"},
    {"spread", "Stereo Spread", 0.0f, 1.0f, 0.6f, ""},
};

// Glide runs from 0 to 2 s with a default of 0.08 s. Drive here is unitless, from 0 to 6.
constexpr ParameterSpec soloistRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (0.35f),
    sustainRow (0.7f),
    releaseRow (0.3f),
    {"shape", "Saw / Pulse", 0.0f, 1.0f, 0.7f, ""},
    {"pulse", "Pulse Width", 0.1f, 0.9f, 0.45f, ""},
    {"sub", "Sub Oscillator", 0.0f, 1.0f, 0.3f, ""},
    {"cutoff", "Cutoff", 30.0f, 18000.0f, 1800.0f, "Hz"},
    {"resonance", "Resonance", 0.0f, 1.0f, 0.3f, ""},
    {"filterenv", "Filter Envelope", 0.0f, 6.0f, 2.5f, "oct"},
    {"glide", "Glide", 0.0f, 2.0f, 0.08f, "s"},
    {"drive", "Drive", 0.0f, 6.0f, 1.0f, ""},
};

// The table has seventeen rows. Operator 1 has only a ratio row, while operators 2..4 each have a
// ratio and an index in radians, and the ratio ranges widen from 8 to 16 across the operators.
constexpr ParameterSpec bronzeRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (0.35f),
    sustainRow (0.7f),
    releaseRow (0.3f),
    {"ratio1", "Operator 1 Ratio", 0.25f, 8.0f, 1.0f, ""},
    {"ratio2", "Operator 2 Ratio", 0.25f, 12.0f, 2.0f, ""},
    {"ratio3", "Operator 3 Ratio", 0.25f, 12.0f, 3.0f, ""},
    {"ratio4", "Operator 4 Ratio", 0.25f, 16.0f, 1.0f, ""},
    {"index2", "Operator 2 Index", 0.0f, 8.0f, 2.0f, "rad"},
    {"index3", "Operator 3 Index", 0.0f, 8.0f, 1.0f, "rad"},
    {"index4", "Operator 4 Index", 0.0f, 8.0f, 0.5f, "rad"},
    {"feedback", "Operator 4 Feedback", 0.0f, 2.0f, 0.2f, "rad"},
    {"algorithm", "Chain / Parallel Pairs", 0.0f, 1.0f, 0.0f, ""},
    {"moddecay", "Modulator Decay", 0.02f, 8.0f, 1.2f, "s"},
    {"modsustain", "Modulator Sustain", 0.0f, 1.0f, 0.25f, ""},
};

// Table Family runs from 0 to 2 as a continuous float. Scan Depth tops out at 0.5, half the range
// of Spectral Position.
constexpr ParameterSpec skylineRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (0.35f),
    sustainRow (0.7f),
    releaseRow (0.3f),
    {"table", "Table Family", 0.0f, 2.0f, 0.0f, ""},
    {"position", "Spectral Position", 0.0f, 1.0f, 0.3f, ""},
    {"warp", "Spectral Warp", 0.0f, 1.0f, 0.15f, ""},
    {"cutoff", "Cutoff", 30.0f, 18000.0f, 9000.0f, "Hz"},
    {"resonance", "Resonance", 0.0f, 1.0f, 0.1f, ""},
    {"scanrate", "Scan Rate", 0.01f, 12.0f, 0.3f, "Hz"},
    {"scandepth", "Scan Depth", 0.0f, 0.5f, 0.15f, ""},
};

// A sustain default of 0 with a 2.5 s decay means a held note fades out rather than settling at a
// level. Inharmonicity spans only 0..0.04.
constexpr ParameterSpec satinkeysRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (2.5f),
    sustainRow (0.0f),
    releaseRow (0.18f),
    {"tone", "Tone", 0.0f, 1.0f, 0.6f, ""},
    {"tine", "Tine", 0.0f, 1.0f, 0.45f, ""},
    {"inharmonic", "Inharmonicity", 0.0f, 0.04f, 0.008f, ""},
    {"tremrate", "Tremolo Rate", 0.1f, 12.0f, 4.0f, "Hz"},
    {"tremdepth", "Tremolo Depth", 0.0f, 1.0f, 0.25f, ""},
    {"drive", "Pickup Drive", 0.0f, 5.0f, 0.5f, ""},
};

// With twenty rows this is the longest table in the catalogue, still within maxParameters (32).
// The nine drawbars sit at rows 5..13, the exact span the editor draws as faders for product 60,
// from draw16 at row 5 to draw1 at row 13.
constexpr ParameterSpec chapelRows[] = {
    outputRow,
    attackRow (0.003f),
    decayRow (0.35f),
    sustainRow (1.0f),
    releaseRow (0.025f),
    {"draw16", "16 ft", 0.0f, 8.0f, 8.0f, ""},
    {"draw513", "5 1/3 ft", 0.0f, 8.0f, 5.0f, ""},
    {"draw8", "8 ft", 0.0f, 8.0f, 8.0f, ""},
    {"draw4", "4 ft", 0.0f, 8.0f, 5.0f, ""},
    {"draw223", "2 2/3 ft", 0.0f, 8.0f, 3.0f, ""},
    {"draw2", "2 ft", 0.0f, 8.0f, 2.0f, ""},
    {"draw135", "1 3/5 ft", 0.0f, 8.0f, 0.0f, ""},
    {"draw113", "1 1/3 ft", 0.0f, 8.0f, 0.0f, ""},
    {"draw1", "1 ft", 0.0f, 8.0f, 0.0f, ""},
    {"percussion", "Percussion", 0.0f, 1.0f, 0.35f, ""},
    {"percharm", "Percussion Harmonic", 2.0f, 3.0f, 3.0f, ""},
    {"percdecay", "Percussion Decay", 0.03f, 2.0f, 0.3f, "s"},
    {"leakage", "Leakage", 0.0f, 0.1f, 0.01f, ""},
    {"rotary", "Rotary Rate", 0.0f, 8.0f, 0.8f, "Hz"},
    {"depth", "Rotary Depth", 0.0f, 1.0f, 0.35f, ""},
};

// This table has no sustain or release rows, so Body and Tail take indices 3 and 4. Rows 7..12,
// the six level rows from Kick to Cymbal / Bell, are the editor's faders for product 61.
constexpr ParameterSpec thunderboxRows[] = {
    outputRow,
    attackRow (0.001f),
    decayRow (0.6f),
    {"body", "Body", 0.0f, 1.0f, 0.7f, ""},
    {"tail", "Tail", 0.05f, 2.0f, 0.5f, ""},
    {"pitch", "Kit Pitch", -12.0f, 12.0f, 0.0f, "st"},
    {"tone", "Tone", 0.0f, 1.0f, 0.6f, ""},
    {"kick", "Kick Level", 0.0f, 2.0f, 1.0f, ""},
    {"snare", "Snare Level", 0.0f, 2.0f, 1.0f, ""},
    {"hat", "Hat Level", 0.0f, 2.0f, 0.6f, ""},
    {"clap", "Clap Level", 0.0f, 2.0f, 0.8f, ""},
    {"tom", "Tom Level", 0.0f, 2.0f, 0.8f, ""},
    {"metal", "Cymbal / Bell Level", 0.0f, 2.0f, 0.5f, ""},
};

// Tune covers ±24 semitones, and Pitch Drop adds up to 36 semitones on top of it, decaying over 5
// to 500 ms.
constexpr ParameterSpec undertowRows[] = {
    outputRow,
    attackRow (0.008f),
    decayRow (2.0f),
    sustainRow (0.0f),
    releaseRow (0.2f),
    {"pitch", "Tune", -24.0f, 24.0f, 0.0f, "st"},
    {"drop", "Pitch Drop", 0.0f, 36.0f, 12.0f, "st"},
    {"dropdecay", "Pitch Decay", 0.005f, 0.5f, 0.045f, "s"},
    {"glide", "Glide", 0.0f, 2.0f, 0.1f, "s"},
    {"drive", "Drive", 0.0f, 12.0f, 2.0f, ""},
    {"click", "Click", 0.0f, 1.0f, 0.1f, ""},
};

// The ids run 55..62, the same span the editor's isInstrument accepts. Each of these products
// therefore gets the on-screen keyboard and the wooden side rails.
constexpr CatalogueEntry products[] = {
    entry (55, "Regent", "Polyphonic dual oscillator subtractive", 0xFFB48A51, regentRows),
    entry (56, "Soloist", "Legato lead and bass circuit", 0xFFD9C99B, soloistRows),
    entry (57, "Bronze", "Four operator, 2x sampled FM graph", 0xFF718E9D, bronzeRows),
    entry (58, "Skyline", "Original spectral tables with mip interpolation", 0xFF7DB7C7, skylineRows),
    entry (59, "Satin Keys", "Struck tine modes and velocity FM", 0xFFC9B98E, satinkeysRows),
    entry (60, "Chapel", "Coherent tonewheels and nine drawbars", 0xFFA77C4D, chapelRows),
    entry (61, "Thunderbox", "GM kick, snare, clap, hats, toms and metal", 0xFFC87843, thunderboxRows),
    entry (62, "Undertow", "Pitch-drop bass with legato glide", 0xFFDC884A, undertowRows),
};

// The fallback passes a null row pointer and a count of 0, so it brings no rows, and its grey
// accent differs from every product's.
constexpr CatalogueEntry fallback { 0, "Unknown Instrument", "Unsupported instrument", 0xFF777777, nullptr, 0 };

} // namespace

// Only forwards to describe with this file's product table and fallback entry.
ProductDescriptor buildInstrumentDescriptor (ProductId id)
{
    return describe (products, id, fallback);
}

} // namespace veksuite
