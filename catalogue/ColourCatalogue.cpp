/*
 * Holds the static parameter tables of the Colour products and the lookup from id to descriptor.
 * Each product's rows array is wrapped by entry() together with its name, description and accent
 * into the products table. buildColourDescriptor searches that table by id and falls back to an
 * Unknown entry, so any id yields a descriptor with at least the Output and Mix rows.
 */
#include "CatalogueEntry.h"

// Colour family, ProductIds 21..30 and 49..54. Every product ends with the shared Output and
// Mix rows; Mix is a fraction here, not a percentage.
namespace veksuite
{
namespace
{

// Each row lists id, label, minimum, maximum, default and unit, in the same order colourMixRow
// fills them. This Output row runs from -24 to +12 dB with a 0 dB default. Every table, including
// the fallback, reuses it, so editing it changes Output for all of them at once.
constexpr ParameterSpec colourOutputRow { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" };

// It is a function rather than a constant because Cantor's Mix defaults to 0.5 while every other
// table uses 1.0. Being constexpr keeps it usable inside the constexpr tables.
constexpr ParameterSpec colourMixRow (float defaultValue)
{
    return { "mix", "Mix", 0.0f, 1.0f, defaultValue, "" };
}

// Row position is meaningful, because code that indexes by position, such as ColourBench's
// sweptRow, relies on it. Inserting a row shifts every row after it; for example, ColourBench
// sweeps row 0 here, which is Spindle's drive.
constexpr ParameterSpec spindleRows[] = {
    {"drive", "Drive", 0.0f, 24.0f, 6.0f, "dB"},
    {"speed", "Speed", 7.5f, 30.0f, 15.0f, "ips"},
    {"bias", "Bias", -1.0f, 1.0f, 0.0f, ""},
    {"wow", "Wow", 0.0f, 1.0f, 0.1f, ""},
    {"tone", "HF trim", -12.0f, 6.0f, -1.0f, "dB"},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec capstanRows[] = {
    {"drive", "Drive", 0.0f, 18.0f, 3.0f, "dB"},
    {"bump", "Head bump", 0.0f, 8.0f, 2.0f, "dB"},
    {"air", "High trim", -9.0f, 6.0f, 0.0f, "dB"},
    {"softness", "Softness", 0.5f, 2.0f, 1.0f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec keepsakeRows[] = {
    {"drive", "Drive", 0.0f, 24.0f, 4.0f, "dB"},
    {"age", "Age", 0.0f, 1.0f, 0.3f, ""},
    {"noise", "Noise", 0.0f, 1.0f, 0.05f, ""},
    {"flutter", "Flutter", 0.0f, 1.0f, 0.2f, ""},
    {"bandwidth", "Bandwidth", 2000.0f, 16000.0f, 9000.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec cinderRows[] = {
    {"drive", "Drive", 0.0f, 30.0f, 6.0f, "dB"},
    {"bias", "Asymmetry", -0.6f, 0.6f, 0.12f, ""},
    {"tone", "Tone", -1.0f, 1.0f, 0.0f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec lodestoneRows[] = {
    {"drive", "Drive", 0.0f, 30.0f, 6.0f, "dB"},
    {"low", "Low emphasis", 0.0f, 12.0f, 3.0f, "dB"},
    {"damp", "Damping", 1000.0f, 18000.0f, 12000.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

// Drive is the third row here (index 2) rather than the first, which is why ColourBench sweeps row
// 2 for Throttle.
constexpr ParameterSpec throttleRows[] = {
    {"input", "Input", -18.0f, 18.0f, 0.0f, "dB"},
    {"tone", "Tone", -6.0f, 6.0f, 0.0f, "dB"},
    {"drive", "Drive", 0.0f, 24.0f, 3.0f, "dB"},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec fangRows[] = {
    {"drive", "Drive", 0.0f, 36.0f, 9.0f, "dB"},
    {"symmetry", "Symmetry", 0.1f, 1.0f, 0.6f, ""},
    {"tone", "Tone", 1000.0f, 18000.0f, 10000.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

// Bramble's first row is fuzz, not drive, so ColourBench's row 0 sweep moves fuzz from 0 to 36 dB.
constexpr ParameterSpec brambleRows[] = {
    {"fuzz", "Fuzz", 0.0f, 36.0f, 12.0f, "dB"},
    {"bias", "Bias", -0.5f, 0.5f, 0.0f, ""},
    {"tone", "Tone", 500.0f, 10000.0f, 4000.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

// The sweep at row 0 moves fold from 1 to 12, a range that carries no unit.
constexpr ParameterSpec origamiRows[] = {
    {"fold", "Fold", 1.0f, 12.0f, 2.0f, ""},
    {"symmetry", "Symmetry", 0.2f, 1.0f, 1.0f, ""},
    {"offset", "Offset", -0.5f, 0.5f, 0.0f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec gritmillRows[] = {
    {"bits", "Bits", 3.0f, 16.0f, 12.0f, ""},
    {"rate", "Sample rate", 1000.0f, 48000.0f, 18000.0f, "Hz"},
    {"jitter", "Clock jitter", 0.0f, 0.8f, 0.1f, ""},
    {"filter", "Filter", 500.0f, 18000.0f, 10000.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec lumenRows[] = {
    {"front", "Front", 0.0f, 1.0f, 0.3f, ""},
    {"clarity", "Clarity", 0.0f, 12.0f, 3.0f, "dB"},
    {"weight", "Weight", 0.0f, 9.0f, 2.0f, "dB"},
    {"body", "Body frequency", 100.0f, 400.0f, 180.0f, "Hz"},
    colourOutputRow,
    colourMixRow (1.0f),
};

// Key and Scale store choices as a float range: 0..11 for the key and 0..2 for the three scales
// named in the label. The table records only the range and default, with no step size.
constexpr ParameterSpec plumblineRows[] = {
    {"key", "Key C=0", 0.0f, 11.0f, 0.0f, ""},
    {"scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, ""},
    {"retune", "Retune", 1.0f, 400.0f, 40.0f, "ms"},
    {"amount", "Amount", 0.0f, 1.0f, 1.0f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

// Cantor uses the same key and scale rows as Plumbline, then two intervals of ±12 st defaulting to
// 4 and 7. It is the only table whose Mix defaults to 0.5.
constexpr ParameterSpec cantorRows[] = {
    {"key", "Key C=0", 0.0f, 11.0f, 0.0f, ""},
    {"scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, ""},
    {"interval1", "Voice 1", -12.0f, 12.0f, 4.0f, "st"},
    {"interval2", "Voice 2", -12.0f, 12.0f, 7.0f, "st"},
    {"spread", "Spread", 0.0f, 1.0f, 0.7f, ""},
    colourOutputRow,
    colourMixRow (0.5f),
};

constexpr ParameterSpec anvilRows[] = {
    {"gain", "Gain", 0.0f, 42.0f, 16.0f, "dB"},
    {"bass", "Bass", -12.0f, 12.0f, 0.0f, "dB"},
    {"mid", "Mid", -12.0f, 12.0f, 0.0f, "dB"},
    {"treble", "Treble", -12.0f, 12.0f, 0.0f, "dB"},
    {"presence", "Presence", 0.0f, 1.0f, 0.3f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec boxwoodRows[] = {
    {"lowcut", "Low cut", 20.0f, 500.0f, 70.0f, "Hz"},
    {"highcut", "High cut", 1000.0f, 18000.0f, 8000.0f, "Hz"},
    {"room", "Room", 0.0f, 1.0f, 0.15f, ""},
    colourOutputRow,
    colourMixRow (1.0f),
};

constexpr ParameterSpec bedrockRows[] = {
    {"drive", "Drive", 0.0f, 30.0f, 9.0f, "dB"},
    {"low", "Low", -12.0f, 12.0f, 2.0f, "dB"},
    {"mid", "Mid", -12.0f, 12.0f, 0.0f, "dB"},
    {"high", "High", -12.0f, 12.0f, 0.0f, "dB"},
    colourOutputRow,
    colourMixRow (1.0f),
};

// The ids cover 21..30 and 49..54, matching familyOf's Colour ranges. describe scans this table in
// order and returns the first entry with a matching id, so if an id appeared twice the earlier
// entry would win. The accent value is passed through to the descriptor unchanged.
constexpr CatalogueEntry products[] = {
    entry (21, "Spindle", "MULTITRACK TAPE COLOUR", 0xFF626C51, spindleRows),
    entry (22, "Capstan", "MASTER TAPE PROCESSOR", 0xFFADB2AE, capstanRows),
    entry (23, "Keepsake", "CASSETTE / WOW / FLUTTER", 0xFF383D42, keepsakeRows),
    entry (24, "Cinder", "ASYMMETRIC TUBE-STYLE COLOUR", 0xFFBB9862, cinderRows),
    entry (25, "Lodestone", "FREQUENCY-DEPENDENT SATURATION", 0xFF647889, lodestoneRows),
    entry (26, "Throttle", "PRE-EMPHASIS CONSOLE COLOUR", 0xFF8B8F8B, throttleRows),
    entry (27, "Fang", "DIODE-STYLE CLIPPER", 0xFFA79752, fangRows),
    entry (28, "Bramble", "CASCADED BRAMBLE", 0xFF3C4140, brambleRows),
    entry (29, "Origami", "SYMMETRIC WAVEFOLD ENGINE", 0xFFA66B43, origamiRows),
    entry (30, "Grit Mill", "DIGITAL DEGRADATION", 0xFFC0B7A1, gritmillRows),
    entry (49, "Lumen", "PRESENCE / CLARITY / WEIGHT", 0xFFBBA579, lumenRows),
    entry (50, "Plumbline", "MONOPHONIC PITCH CORRECTION", 0xFF6B7885, plumblineRows),
    entry (51, "Cantor", "KEY-AWARE DUAL HARMONY", 0xFFC8BEA5, cantorRows),
    entry (52, "Anvil", "THREE-STAGE GUITAR PREAMP", 0xFF685241, anvilRows),
    entry (53, "Boxwood", "CABINET IR / EARLY REFLECTIONS", 0xFF7B603D, boxwoodRows),
    entry (54, "Bedrock", "BASS PREAMP AND DRIVE", 0xFF414748, bedrockRows),
};

// The fallback has only Output and Mix, so an id missing from the table still gets a two-row
// descriptor.
constexpr ParameterSpec unknownRows[] = { colourOutputRow, colourMixRow (1.0f) };

// The fallback's id is never copied into the descriptor, and describe returns it for any id not in
// products, for example 31 or 55.
constexpr CatalogueEntry fallback = entry (0, "Unknown", "UNSUPPORTED", 0xFF414748, unknownRows);

} // namespace

// The descriptor is returned by value, so a caller such as ColourBench can copy its defaults into
// its own value array without touching the tables.
ProductDescriptor buildColourDescriptor (ProductId id)
{
    return describe (products, id, fallback);
}

} // namespace veksuite
