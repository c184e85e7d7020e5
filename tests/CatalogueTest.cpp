/*
 * Checks the product catalogue built by buildDescriptor. Every id from −5 to 70 must give
 * well-formed rows and the same bytes when built twice. A table then fixes each product's name,
 * description, parameter count, accent and family. Further tests cover what the per-family
 * builders return for ids outside their family, a list of singled-out rows, and shape rules shared
 * by whole families, such as Colour products ending with output and mix.
 */
#include "catalogue/ProductDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace veksuite;

namespace
{
// Accepts any non-empty string of letters, digits and underscores; a leading digit is allowed. The
// cast to unsigned char keeps isalnum from seeing negative char values, which is undefined.
bool isIdentifier (const char* text)
{
    if (*text == '\0')
        return false;
    for (; *text != '\0'; ++text)
        if (! (std::isalnum (static_cast<unsigned char> (*text)) || *text == '_'))
            return false;
    return true;
}

// Test names in parameterized suites may hold only letters, digits and underscores, so −5 is
// written as "idMinus5".
std::string idName (int id)
{
    return id < 0 ? "idMinus" + std::to_string (-id) : "id" + std::to_string (id);
}

// The empty string is the unit of unitless rows such as Mix on a 0–1 scale.
const std::set<std::string> allowedUnits { "dB", "Hz", "ms", "s", "%", "st", "Q", "rad", ":1", "oct", "x", "deg", "cent", "ips", "" };
} // namespace

class CatalogueInvariants : public ::testing::TestWithParam<int>
{
};

TEST_P (CatalogueInvariants, RowsAreWellFormed)
{
    const auto descriptor = buildDescriptor (GetParam());
    ASSERT_NE (descriptor.name, nullptr);
    ASSERT_NE (descriptor.description, nullptr);
    ASSERT_GE (descriptor.count, 0);
    // 20 is the largest count in the product table, the one Chapel has.
    ASSERT_LE (descriptor.count, 20);

    std::set<std::string> ids;
    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        SCOPED_TRACE (row);
        ASSERT_NE (rowSpec.id, nullptr);
        ASSERT_NE (rowSpec.label, nullptr);
        ASSERT_NE (rowSpec.unit, nullptr);
        EXPECT_TRUE (isIdentifier (rowSpec.id)) << rowSpec.id;
        EXPECT_STRNE (rowSpec.id, "bypass");
        // A duplicate id makes insert fail and names the id that repeats.
        EXPECT_TRUE (ids.insert (rowSpec.id).second) << "duplicate id " << rowSpec.id;
        EXPECT_LT (rowSpec.minimum, rowSpec.maximum);
        EXPECT_GE (rowSpec.defaultValue, rowSpec.minimum);
        EXPECT_LE (rowSpec.defaultValue, rowSpec.maximum);
        EXPECT_EQ (allowedUnits.count (rowSpec.unit), 1u) << "unit '" << rowSpec.unit << "'";
    }

    // Rows past count must match an all-zero row byte for byte, so their pointers are null and
    // their numbers are zero. memcmp also compares padding, so the unused rows have to be fully
    // zero-filled.
    ParameterSpec zeroRow;
    std::memset (&zeroRow, 0, sizeof (zeroRow));
    for (int row = descriptor.count; row < maxParameters; ++row)
        EXPECT_EQ (std::memcmp (&descriptor.specs[row], &zeroRow, sizeof (zeroRow)), 0) << "row " << row << " is not cleared";
}

TEST_P (CatalogueInvariants, BuildingTwiceGivesIdenticalBytes)
{
    const auto first = buildDescriptor (GetParam());
    const auto second = buildDescriptor (GetParam());
    // Comparing the whole struct byte for byte, padding included, shows that building depends only
    // on the id and leaves no leftover bytes behind.
    EXPECT_EQ (std::memcmp (&first, &second, sizeof (ProductDescriptor)), 0);
}

// Range excludes its end, so this runs ids −5 to 70, covering the fallbacks below 2 and above 62.
INSTANTIATE_TEST_SUITE_P (EveryIdFromMinus5To70, CatalogueInvariants, ::testing::Range (-5, 71),
                          [] (const auto& info) { return idName (info.param); });

struct ProductCase
{
    int id;
    EngineFamily family;
    const char* name;
    const char* description;
    int count;
    std::uint32_t accent;
};

class CatalogueProducts : public ::testing::TestWithParam<ProductCase>
{
};

TEST_P (CatalogueProducts, NameDescriptionCountAccentAndFamily)
{
    const auto& expected = GetParam();
    const auto descriptor = buildDescriptor (expected.id);
    EXPECT_STREQ (descriptor.name, expected.name);
    EXPECT_STREQ (descriptor.description, expected.description);
    EXPECT_EQ (descriptor.count, expected.count);
    EXPECT_EQ (descriptor.accent, expected.accent);
    EXPECT_EQ (familyOf (expected.id), expected.family);
}

// Short aliases keep each row of the product table on one line.
constexpr auto D = EngineFamily::Dynamics;
constexpr auto C = EngineFamily::Colour;
constexpr auto T = EngineFamily::Time;
constexpr auto I = EngineFamily::Instrument;

// Every product of the catalogue plus the fallbacks reachable through buildDescriptor.
const ProductCase productCases[] = {
    { -5, D, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0, 0xFFB7BAC0 },
    { 0, D, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0, 0xFFB7BAC0 },
    { 1, D, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0, 0xFFB7BAC0 },
    { 2, D, "Kestrel", "Fast feedback compressor", 7, 0xFF404650 },
    { 3, D, "Harrier", "Linked bus compressor", 8, 0xFFB7BAC0 },
    { 4, D, "Osprey", "Program-dependent variable mu", 8, 0xFFC4AA78 },
    { 5, D, "Shrike", "Aligned parallel destruction", 6, 0xFFA73732 },
    { 6, D, "Starling", "Dual-envelope transient shaping", 6, 0xFFB7BAC0 },
    { 7, D, "Heron", "Hysteretic gate and expander", 8, 0xFF414E45 },
    { 8, D, "Plover", "Split-band sibilance control", 7, 0xFFE7DDC8 },
    { 9, D, "Condor", "Lookahead sample-peak limiter", 5, 0xFF30333A },
    { 10, D, "Merlin", "Complementary three-band compression", 8, 0xFFB7BAC0 },
    { 11, D, "Garnet", "Interacting passive-style curves", 8, 0xFFB8794B },
    { 12, D, "Opal", "Console channel equalizer", 8, 0xFFB7BAC0 },
    { 13, D, "Zephyr", "Variable-turnover high shelf", 5, 0xFFDBCCA0 },
    { 14, D, "Basalt", "Resonant bass foundation", 6, 0xFF485C72 },
    { 15, D, "Lancet", "Six independent gain bands", 8, 0xFFB7BAC0 },
    { 16, D, "Mosaic", "Twelve proportional-Q bands", 13, 0xFF34373D },
    { 17, D, "Tidewater", "Four independently detected dynamic bells", 8, 0xFFB7BAC0 },
    { 18, D, "Janus", "Normalized mid/side shelves", 8, 0xFFB7BAC0 },
    { 19, D, "Spire", "2x nonlinear four-pole ladder", 7, 0xFF4B443C },
    { 20, D, "Vesper", "Morphing parallel vowel resonators", 8, 0xFFD9C99D },
    { 21, C, "Spindle", "MULTITRACK TAPE COLOUR", 7, 0xFF626C51 },
    { 22, C, "Capstan", "MASTER TAPE PROCESSOR", 6, 0xFFADB2AE },
    { 23, C, "Keepsake", "CASSETTE / WOW / FLUTTER", 7, 0xFF383D42 },
    { 24, C, "Cinder", "ASYMMETRIC TUBE-STYLE COLOUR", 5, 0xFFBB9862 },
    { 25, C, "Lodestone", "FREQUENCY-DEPENDENT SATURATION", 5, 0xFF647889 },
    { 26, C, "Throttle", "PRE-EMPHASIS CONSOLE COLOUR", 5, 0xFF8B8F8B },
    { 27, C, "Fang", "DIODE-STYLE CLIPPER", 5, 0xFFA79752 },
    { 28, C, "Bramble", "CASCADED BRAMBLE", 5, 0xFF3C4140 },
    { 29, C, "Origami", "SYMMETRIC WAVEFOLD ENGINE", 5, 0xFFA66B43 },
    { 30, C, "Grit Mill", "DIGITAL DEGRADATION", 6, 0xFFC0B7A1 },
    { 31, T, "Cloister", "Diffused eight-line chamber", 7, 0xFFBBA06A },
    { 32, T, "Tinsmith", "Cross-coupled all-pass plate", 7, 0xFFB6BBBE },
    { 33, T, "Coilbox", "Three dispersive waveguides", 7, 0xFFB8AB8A },
    { 34, T, "Parlour", "Image taps and short scattering tank", 7, 0xFF727C7B },
    { 35, T, "Cathedral", "Modulated comb bank and diffusion", 7, 0xFF4E695F },
    { 36, T, "Halo Loop", "Saturating tape echo", 7, 0xFF73734D },
    { 37, T, "Relay", "Clocked bucket approximation", 7, 0xFFC6BDA3 },
    { 38, T, "Crosswind", "Free-time crossed stereo echo", 7, 0xFF445C77 },
    { 39, T, "Lattice", "Four independently placed taps", 15, 0xFF777D81 },
    { 40, T, "Aurora", "Pitch-fed scattering reverb", 7, 0xFF9EB8C9 },
    { 41, T, "Choirloft", "Six fractional-delay voices", 6, 0xFFB7A77F },
    { 42, T, "Contrail", "Latency-compensated through-zero flange", 7, 0xFF44494E },
    { 43, T, "Carousel", "Variable two-to-twelve-stage phaser", 7, 0xFF75637F },
    { 44, T, "Whirl", "Accelerating split-band rotor", 7, 0xFFA78D61 },
    { 45, T, "Flicker", "Harmonic-shaped tremolo and pan", 6, 0xFFB8AA8A },
    { 46, T, "Panorama", "Mid-side width and bass fold", 6, 0xFFA5AFB4 },
    { 47, T, "Twinning", "Opposed micro-pitch voices", 6, 0xFF515B65 },
    { 48, T, "Drift", "Hilbert sideband and ring modulation", 6, 0xFF6D7977 },
    { 49, C, "Lumen", "PRESENCE / CLARITY / WEIGHT", 6, 0xFFBBA579 },
    { 50, C, "Plumbline", "MONOPHONIC PITCH CORRECTION", 6, 0xFF6B7885 },
    { 51, C, "Cantor", "KEY-AWARE DUAL HARMONY", 7, 0xFFC8BEA5 },
    { 52, C, "Anvil", "THREE-STAGE GUITAR PREAMP", 7, 0xFF685241 },
    { 53, C, "Boxwood", "CABINET IR / EARLY REFLECTIONS", 5, 0xFF7B603D },
    { 54, C, "Bedrock", "BASS PREAMP AND DRIVE", 6, 0xFF414748 },
    { 55, I, "Regent", "Polyphonic dual oscillator subtractive", 15, 0xFFB48A51 },
    { 56, I, "Soloist", "Legato lead and bass circuit", 13, 0xFFD9C99B },
    { 57, I, "Bronze", "Four operator, 2x sampled FM graph", 16, 0xFF718E9D },
    { 58, I, "Skyline", "Original spectral tables with mip interpolation", 12, 0xFF7DB7C7 },
    { 59, I, "Satin Keys", "Struck tine modes and velocity FM", 11, 0xFFC9B98E },
    { 60, I, "Chapel", "Coherent tonewheels and nine drawbars", 20, 0xFFA77C4D },
    { 61, I, "Thunderbox", "GM kick, snare, clap, hats, toms and metal", 13, 0xFFC87843 },
    { 62, I, "Undertow", "Pitch-drop bass with legato glide", 11, 0xFFDC884A },
    { 63, I, "Unknown Instrument", "Unsupported instrument", 0, 0xFF777777 },
    { 70, I, "Unknown Instrument", "Unsupported instrument", 0, 0xFF777777 },
};

// Each instance is named after its id, so a failure points straight at the product.
INSTANTIATE_TEST_SUITE_P (AllProducts, CatalogueProducts, ::testing::ValuesIn (productCases),
                          [] (const auto& info) { return idName (info.param.id); });

// The Colour builder given a Dynamics id (20) or a Time id (31) returns its own "Unknown" fallback
// with output and mix rows. The Time builder given 30 or 49 returns a single mix row with a
// default of 0.35. The Instrument builder given 54 or 63 names the product "Unknown Instrument".
TEST (CatalogueFallbacks, ColourAndTimeBuildersCalledOutsideTheirFamily)
{
    for (int id : { 20, 31 })
    {
        const auto colour = buildColourDescriptor (id);
        EXPECT_STREQ (colour.name, "Unknown");
        EXPECT_STREQ (colour.description, "UNSUPPORTED");
        EXPECT_EQ (colour.accent, 0xFF414748u);
        ASSERT_EQ (colour.count, 2);
        EXPECT_STREQ (colour.specs[0].id, "output");
        EXPECT_STREQ (colour.specs[1].id, "mix");
    }
    for (int id : { 30, 49 })
    {
        const auto time = buildTimeDescriptor (id);
        EXPECT_STREQ (time.name, "Time / Space");
        EXPECT_STREQ (time.description, "Unsupported ID");
        EXPECT_EQ (time.accent, 0xFF9BADAFu);
        ASSERT_EQ (time.count, 1);
        EXPECT_STREQ (time.specs[0].id, "mix");
        EXPECT_FLOAT_EQ (time.specs[0].defaultValue, 0.35f);
    }
    for (int id : { 54, 63 })
        EXPECT_STREQ (buildInstrumentDescriptor (id).name, "Unknown Instrument");
}

struct RowCase
{
    int id;
    int row;
    const char* parameterId;
    const char* label;
    float minimum, maximum, defaultValue;
    const char* unit;
};

class CatalogueRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P (CatalogueRows, RowMatches)
{
    const auto& expected = GetParam();
    // The row index is not checked against count, so a row past count reads as zero, and the
    // null-id assertion stops the test before the string comparisons.
    const auto& rowSpec = buildDescriptor (expected.id).specs[expected.row];
    ASSERT_NE (rowSpec.id, nullptr);
    EXPECT_STREQ (rowSpec.id, expected.parameterId);
    EXPECT_STREQ (rowSpec.label, expected.label);
    EXPECT_FLOAT_EQ (rowSpec.minimum, expected.minimum);
    EXPECT_FLOAT_EQ (rowSpec.maximum, expected.maximum);
    EXPECT_FLOAT_EQ (rowSpec.defaultValue, expected.defaultValue);
    EXPECT_STREQ (rowSpec.unit, expected.unit);
}

// The rows the family tables single out: the whole of Tidewater, and every irregular row.
const RowCase rowCases[] = {
    { 17, 0, "range1", "Low Range", -18, 18, -6, "dB" },
    { 17, 1, "range2", "Low Mid Range", -18, 18, -6, "dB" },
    { 17, 2, "range3", "High Mid Range", -18, 18, -6, "dB" },
    { 17, 3, "range4", "High Range", -18, 18, -6, "dB" },
    { 17, 4, "frequency", "Frequency Scale", 0.5f, 2, 1, "x" },
    { 17, 5, "q", "Q", 0.4f, 5, 1, "Q" },
    { 17, 6, "threshold", "Threshold", -60, 0, -24, "dB" },
    { 17, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 2, 5, "colour", "Iron", 0, 1, 0.25f, "" },
    { 2, 2, "release", "Release", 20, 1200, 100, "ms" },
    { 7, 6, "expansion", "Expansion", 1, 20, 8, ":1" },
    { 11, 2, "low_freq", "Low Frequency", 30, 300, 80, "Hz" },
    { 15, 0, "gain1", "60 Hz", -18, 18, 0, "dB" },
    { 15, 5, "gain6", "12 kHz", -18, 18, 0, "dB" },
    { 16, 11, "gain12", "16 kHz", -15, 15, 0, "dB" },
    { 16, 12, "master", "Master", -24, 12, 0, "dB" },
    { 14, 3, "resonance", "Resonance", 0.5f, 3, 0.707f, "Q" },
    { 21, 5, "output", "Output", -24, 12, 0, "dB" },
    { 21, 6, "mix", "Mix", 0, 1, 1, "" },
    { 51, 6, "mix", "Mix", 0, 1, 0.5f, "" },
    { 54, 5, "mix", "Mix", 0, 1, 1, "" },
    { 50, 1, "scale", "Chromatic/Major/Minor", 0, 2, 1, "" },
    { 39, 13, "damping", "Damping", 500, 18000, 6500, "Hz" },
    { 39, 14, "mix", "Mix", 0, 1, 0.35f, "" },
    { 42, 0, "delay", "Offset", -5, 5, 0, "ms" },
    { 42, 3, "throughzero", "Through zero", 0, 1, 1, "" },
    { 46, 4, "output", "Output", -18, 12, 0, "dB" },
    { 46, 5, "mix", "Mix", 0, 1, 1, "" },
    { 48, 4, "output", "Output", -18, 12, 0, "dB" },
    { 38, 1, "timeR", "Time R", 1, 2000, 450, "ms" },
    { 55, 0, "output", "Output", -48, 6, -9, "dB" },
    { 55, 1, "attack", "Attack", 0.001f, 5, 0.008f, "s" },
    { 59, 2, "decay", "Decay", 0.01f, 12, 2.5f, "s" },
    { 59, 3, "sustain", "Sustain", 0, 1, 0, "" },
    { 59, 4, "release", "Release", 0.005f, 8, 0.18f, "s" },
    { 60, 1, "attack", "Attack", 0.001f, 5, 0.003f, "s" },
    { 60, 3, "sustain", "Sustain", 0, 1, 1, "" },
    { 60, 4, "release", "Release", 0.005f, 8, 0.025f, "s" },
    { 60, 15, "percharm", "Percussion Harmonic", 2, 3, 3, "" },
    { 60, 19, "depth", "Rotary Depth", 0, 1, 0.35f, "" },
    { 61, 1, "attack", "Attack", 0.001f, 5, 0.001f, "s" },
    { 61, 2, "decay", "Decay", 0.01f, 12, 0.6f, "s" },
    { 61, 3, "body", "Body", 0, 1, 0.7f, "" },
    { 61, 4, "tail", "Tail", 0.05f, 2, 0.5f, "" },
    { 62, 2, "decay", "Decay", 0.01f, 12, 2, "s" },
    { 62, 4, "release", "Release", 0.005f, 8, 0.2f, "s" },
    { 57, 13, "algorithm", "Chain / Parallel Pairs", 0, 1, 0, "" },
    { 58, 5, "table", "Table Family", 0, 2, 0, "" },
};

INSTANTIATE_TEST_SUITE_P (SingledOutRows, CatalogueRows, ::testing::ValuesIn (rowCases),
                          [] (const auto& info) { return "product" + std::to_string (info.param.id) + "_" + info.param.parameterId; });

// Ids 31–48 are Time products and are skipped. Colour rows start at 21 and resume at 49–54. Each
// Colour product has at least 5 rows, so count − 2 is always a valid index. Cantor (51) is the
// only one whose Mix defaults to 0.5.
TEST (CatalogueRows, EveryColourProductEndsWithOutputAndMix)
{
    for (int id = 21; id <= 54; ++id)
    {
        if (familyOf (id) != EngineFamily::Colour)
            continue;
        const auto descriptor = buildDescriptor (id);
        SCOPED_TRACE (descriptor.name);
        EXPECT_STREQ (descriptor.specs[descriptor.count - 2].id, "output");
        EXPECT_STREQ (descriptor.specs[descriptor.count - 1].id, "mix");
        EXPECT_FLOAT_EQ (descriptor.specs[descriptor.count - 1].defaultValue, id == 51 ? 0.5f : 1.0f);
    }
}

TEST (CatalogueRows, EveryTimeProductEndsWithMix)
{
    // Every id from 31 to 48 is a Time product. Panorama (46) is the only one whose Mix defaults
    // to 1; the rest default to 0.35.
    for (int id = 31; id <= 48; ++id)
    {
        const auto descriptor = buildDescriptor (id);
        SCOPED_TRACE (descriptor.name);
        const auto& mix = descriptor.specs[descriptor.count - 1];
        EXPECT_STREQ (mix.id, "mix");
        EXPECT_FLOAT_EQ (mix.maximum, 1.0f);
        EXPECT_FLOAT_EQ (mix.defaultValue, id == 46 ? 1.0f : 0.35f);
    }
}

TEST (CatalogueRows, InstrumentsShareTheirFirstRowsExceptThunderbox)
{
    const char* common[] = { "output", "attack", "decay", "sustain", "release" };
    // Each of products 55–62 starts with output, attack, decay, sustain and release. The exception
    // is Thunderbox (61), whose rows 3 and 4 are Body and Tail.
    for (int id = 55; id <= 62; ++id)
    {
        const auto descriptor = buildDescriptor (id);
        SCOPED_TRACE (descriptor.name);
        for (int row = 0; row < 5; ++row)
            if (! (id == 61 && row >= 3))
                EXPECT_STREQ (descriptor.specs[row].id, common[row]);
    }
}
