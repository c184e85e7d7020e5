/*
 * Defines the parameter rows for the reverb, echo, modulation, stereo and shifting products, ids
 * 31 to 48, and the table that pairs each id with its name, description, accent and rows.
 * buildTimeDescriptor hands the table, the id and a fallback entry to describe. Unlike the
 * dynamics tables, Mix here is a 0..1 fraction rather than a 0..100 percent, and no row in this
 * family is a fader in the editor. The fallback also carries a Mix row, so every row set this file
 * provides ends with Mix.
 */
#include "CatalogueEntry.h"

// Time family, ProductIds 31..48: reverbs, echoes, modulation, stereo and shifting products.
// Every product's last row is its Mix fraction.
namespace veksuite
{
namespace
{


// Mix is a fraction from 0 to 1 with a default of 0.35, the same as in most tables here. Diffusion
// stops at 0.8 rather than 1.
constexpr ParameterSpec cloisterRows[] = {
    {"size", "Size", 0.4f, 2.0f, 1.0f, ""},
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms"},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"diffusion", "Diffusion", 0.0f, 0.8f, 0.65f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// The rows are the same kinds as Cloister's, but in a different order, with Modulation in place of
// Size.
constexpr ParameterSpec tinsmithRows[] = {
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"diffusion", "Diffusion", 0.0f, 0.8f, 0.7f, ""},
    {"predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms"},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"modulation", "Modulation", 0.0f, 1.0f, 0.2f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Drive's default of 1.0 equals its minimum. Dispersion is capped at 0.85.
constexpr ParameterSpec coilboxRows[] = {
    {"tension", "Tension", 0.0f, 1.0f, 0.5f, ""},
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"tone", "Tone", 500.0f, 12000.0f, 4500.0f, "Hz"},
    {"dispersion", "Dispersion", 0.0f, 0.85f, 0.65f, ""},
    {"drive", "Drive", 1.0f, 5.0f, 1.0f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Size may go down to 0.3, lower than the 0.4 and 0.5 floors of the other rooms.
constexpr ParameterSpec parlourRows[] = {
    {"size", "Size", 0.3f, 2.0f, 1.0f, ""},
    {"earlylate", "Early / Late", 0.0f, 1.0f, 0.5f, ""},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms"},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Size starts at 0.5 here, and Modulation defaults higher (0.4) than in Tinsmith (0.2).
constexpr ParameterSpec cathedralRows[] = {
    {"size", "Size", 0.5f, 2.0f, 1.0f, ""},
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"modulation", "Modulation", 0.0f, 1.0f, 0.4f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms"},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Feedback tops out at 0.95 rather than 1, the same cap the other echo tables use.
constexpr ParameterSpec haloloopRows[] = {
    {"time", "Time", 10.0f, 1800.0f, 360.0f, "ms"},
    {"feedback", "Feedback", 0.0f, 0.95f, 0.4f, ""},
    {"age", "Age", 0.0f, 1.0f, 0.3f, ""},
    {"tone", "Tone", 500.0f, 16000.0f, 6500.0f, "Hz"},
    {"wow", "Wow", 0.0f, 1.0f, 0.3f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Clock noise has a tiny range, 0..0.01, and defaults to 0.
constexpr ParameterSpec relayRows[] = {
    {"time", "Time", 10.0f, 1500.0f, 280.0f, "ms"},
    {"feedback", "Feedback", 0.0f, 0.95f, 0.4f, ""},
    {"colour", "Clock colour", 0.0f, 1.0f, 0.5f, ""},
    {"tone", "Tone", 500.0f, 12000.0f, 4500.0f, "Hz"},
    {"noise", "Clock noise", 0.0f, 0.01f, 0.0f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// The left and right times are separate rows that default to 300 and 450 ms. Crossfeed runs from 0
// to 1.
constexpr ParameterSpec crosswindRows[] = {
    {"timeL", "Time L", 1.0f, 2000.0f, 300.0f, "ms"},
    {"timeR", "Time R", 1.0f, 2000.0f, 450.0f, "ms"},
    {"feedback", "Feedback", 0.0f, 0.95f, 0.4f, ""},
    {"crossfeed", "Crossfeed", 0.0f, 1.0f, 0.65f, ""},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// The fifteen rows are four taps of three rows each, time, gain and pan in tap order, followed by
// Feedback, Damping and Mix. Tap gains span -1 to 1, so negative values are allowed. The defaults
// pan the taps alternately left and right.
constexpr ParameterSpec latticeRows[] = {
    {"time1", "Tap 1 time", 1.0f, 2000.0f, 150.0f, "ms"},
    {"gain1", "Tap 1 gain", -1.0f, 1.0f, 0.7f, ""},
    {"pan1", "Tap 1 pan", -1.0f, 1.0f, -0.8f, ""},
    {"time2", "Tap 2 time", 1.0f, 2000.0f, 300.0f, "ms"},
    {"gain2", "Tap 2 gain", -1.0f, 1.0f, 0.5f, ""},
    {"pan2", "Tap 2 pan", -1.0f, 1.0f, 0.8f, ""},
    {"time3", "Tap 3 time", 1.0f, 2000.0f, 450.0f, "ms"},
    {"gain3", "Tap 3 gain", -1.0f, 1.0f, 0.35f, ""},
    {"pan3", "Tap 3 pan", -1.0f, 1.0f, -0.3f, ""},
    {"time4", "Tap 4 time", 1.0f, 2000.0f, 600.0f, "ms"},
    {"gain4", "Tap 4 gain", -1.0f, 1.0f, 0.25f, ""},
    {"pan4", "Tap 4 pan", -1.0f, 1.0f, 0.3f, ""},
    {"feedback", "Feedback", 0.0f, 0.95f, 0.4f, ""},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Shift defaults to +12 semitones, which is also its maximum. Shimmer feedback stops at 0.8.
constexpr ParameterSpec auroraRows[] = {
    {"shift", "Shift", -12.0f, 12.0f, 12.0f, "st"},
    {"decay", "Decay", 0.15f, 12.0f, 2.5f, "s"},
    {"feedback", "Shimmer feedback", 0.0f, 0.8f, 0.45f, ""},
    {"damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz"},
    {"size", "Size", 0.5f, 2.0f, 1.0f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Voices is a float from 1 to 6 whose default equals its maximum.
constexpr ParameterSpec choirloftRows[] = {
    {"rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz"},
    {"depth", "Depth", 0.0f, 10.0f, 3.0f, "ms"},
    {"voices", "Voices", 1.0f, 6.0f, 6.0f, ""},
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"delay", "Delay", 12.0f, 40.0f, 20.0f, "ms"},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// The row with id "delay" is labelled Offset and ranges over ±5 ms. Feedback and Wet polarity may
// both go negative.
constexpr ParameterSpec contrailRows[] = {
    {"delay", "Offset", -5.0f, 5.0f, 0.0f, "ms"},
    {"depth", "Depth", 0.0f, 5.0f, 3.0f, "ms"},
    {"feedback", "Feedback", -0.9f, 0.9f, 0.3f, ""},
    {"throughzero", "Through zero", 0.0f, 1.0f, 1.0f, ""},
    {"rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz"},
    {"polarity", "Wet polarity", -1.0f, 1.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Stages is a float from 2 to 12 whose default equals its maximum. Stereo phase is in degrees,
// from 0 to 180.
constexpr ParameterSpec carouselRows[] = {
    {"stages", "Stages", 2.0f, 12.0f, 12.0f, ""},
    {"rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz"},
    {"depth", "Depth", 0.0f, 1.0f, 0.7f, ""},
    {"feedback", "Feedback", -0.85f, 0.85f, 0.4f, ""},
    {"centre", "Centre", 100.0f, 3000.0f, 700.0f, "Hz"},
    {"spread", "Stereo phase", 0.0f, 180.0f, 90.0f, "deg"},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Product 44 is the one non-instrument that the editor draws with wooden side rails.
constexpr ParameterSpec whirlRows[] = {
    {"fast", "Fast", 0.0f, 1.0f, 0.0f, ""},
    {"acceleration", "Acceleration", 0.1f, 5.0f, 1.0f, "s"},
    {"balance", "Horn balance", 0.0f, 1.0f, 0.6f, ""},
    {"mic", "Mic distance", 0.0f, 1.0f, 0.6f, ""},
    {"crossover", "Crossover", 300.0f, 1800.0f, 800.0f, "Hz"},
    {"drive", "Drive", 1.0f, 4.0f, 1.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Stereo phase defaults to 0 degrees here, unlike Carousel's 90.
constexpr ParameterSpec flickerRows[] = {
    {"rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz"},
    {"shape", "Shape", 0.0f, 1.0f, 0.0f, ""},
    {"depth", "Depth", 0.0f, 1.0f, 0.8f, ""},
    {"phase", "Stereo phase", 0.0f, 180.0f, 0.0f, "deg"},
    {"pan", "Pan mode", 0.0f, 1.0f, 0.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// This is the one Mix in this file that defaults to 1.0, fully wet. Bass mono also defaults on, at
// 1.
constexpr ParameterSpec panoramaRows[] = {
    {"width", "Width", 0.0f, 2.0f, 1.0f, ""},
    {"bassmono", "Bass mono", 0.0f, 1.0f, 1.0f, ""},
    {"frequency", "Bass cutoff", 40.0f, 500.0f, 150.0f, "Hz"},
    {"rotation", "Balance", -1.0f, 1.0f, 0.0f, ""},
    {"output", "Output", -18.0f, 12.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 1.0f, 1.0f, ""},
};

// Detune is in cents, up to 30, and Voice balance is signed from -1 to 1.
constexpr ParameterSpec twinningRows[] = {
    {"detune", "Detune", 0.0f, 30.0f, 9.0f, "cent"},
    {"delay", "Delay", 1.0f, 80.0f, 18.0f, "ms"},
    {"spread", "Spread", 0.0f, 1.0f, 1.0f, ""},
    {"window", "Grain window", 10.0f, 80.0f, 35.0f, "ms"},
    {"balance", "Voice balance", -1.0f, 1.0f, 0.0f, ""},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// Shift spans ±2000 Hz, and Stereo offset adds up to ±100 Hz.
constexpr ParameterSpec driftRows[] = {
    {"shift", "Shift", -2000.0f, 2000.0f, 100.0f, "Hz"},
    {"fine", "Fine", -10.0f, 10.0f, 0.0f, "Hz"},
    {"ring", "Ring blend", 0.0f, 1.0f, 0.0f, ""},
    {"stereo", "Stereo offset", -100.0f, 100.0f, 0.0f, "Hz"},
    {"output", "Output", -18.0f, 12.0f, 0.0f, "dB"},
    {"mix", "Mix", 0.0f, 1.0f, 0.35f, ""},
};

// The ids run 31..48, one entry each with no gaps, and no accent here is shared with another entry
// in this table.
constexpr CatalogueEntry products[] = {
    entry (31, "Cloister", "Diffused eight-line chamber", 0xFFBBA06A, cloisterRows),
    entry (32, "Tinsmith", "Cross-coupled all-pass plate", 0xFFB6BBBE, tinsmithRows),
    entry (33, "Coilbox", "Three dispersive waveguides", 0xFFB8AB8A, coilboxRows),
    entry (34, "Parlour", "Image taps and short scattering tank", 0xFF727C7B, parlourRows),
    entry (35, "Cathedral", "Modulated comb bank and diffusion", 0xFF4E695F, cathedralRows),
    entry (36, "Halo Loop", "Saturating tape echo", 0xFF73734D, haloloopRows),
    entry (37, "Relay", "Clocked bucket approximation", 0xFFC6BDA3, relayRows),
    entry (38, "Crosswind", "Free-time crossed stereo echo", 0xFF445C77, crosswindRows),
    entry (39, "Lattice", "Four independently placed taps", 0xFF777D81, latticeRows),
    entry (40, "Aurora", "Pitch-fed scattering reverb", 0xFF9EB8C9, auroraRows),
    entry (41, "Choirloft", "Six fractional-delay voices", 0xFFB7A77F, choirloftRows),
    entry (42, "Contrail", "Latency-compensated through-zero flange", 0xFF44494E, contrailRows),
    entry (43, "Carousel", "Variable two-to-twelve-stage phaser", 0xFF75637F, carouselRows),
    entry (44, "Whirl", "Accelerating split-band rotor", 0xFFA78D61, whirlRows),
    entry (45, "Flicker", "Harmonic-shaped tremolo and pan", 0xFFB8AA8A, flickerRows),
    entry (46, "Panorama", "Mid-side width and bass fold", 0xFFA5AFB4, panoramaRows),
    entry (47, "Twinning", "Opposed micro-pitch voices", 0xFF515B65, twinningRows),
    entry (48, "Drift", "Hilbert sideband and ring modulation", 0xFF6D7977, driftRows),
};

// This single Mix row, with the same range and default as the products' Mix rows, lets the
// fallback keep the rule that the last row is Mix.
constexpr ParameterSpec unsupportedRows[] = { { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" } };

// Unlike the other two families' fallbacks, this one is built through entry and so carries one row
// rather than a null table.
constexpr CatalogueEntry fallback = entry (0, "Time / Space", "Unsupported ID", 0xFF9BADAF, unsupportedRows);

} // namespace

// Only forwards to describe with this file's product table and fallback entry.
ProductDescriptor buildTimeDescriptor (ProductId id)
{
    return describe (products, id, fallback);
}

} // namespace veksuite
