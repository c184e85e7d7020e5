/*
 * Checks how each Processor product id presents itself to a host: its name, MIDI flags, tail
 * length, bus layouts and single default program. It also checks the parameters, which are built
 * from the catalogue descriptor rows and end with a bypass switch. A parameterised suite runs the
 * identity, layout and parameter checks over a table of sample products, in which ids above 54 are
 * instruments with no input bus. Separate tests pin down Tidewater's parameter order, the unit
 * rule of skewForUnit, and resetToDefaults sending the host a gesture pair and a change for each
 * row. A final test checks that every id from 0 to 62 constructs, prepares and processes a block.
 */
#include "plugin/ParameterLayout.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout for checkBusesLayoutSupported. A disabled input adds no input bus at all, which
// is how an instrument layout is expressed; the output bus is always added.
Layout layout (juce::AudioChannelSet input, juce::AudioChannelSet output)
{
    Layout result;
    if (! input.isDisabled())
        result.inputBuses.add (input);
    result.outputBuses.add (output);
    return result;
}

const auto stereo = juce::AudioChannelSet::stereo();
const auto mono = juce::AudioChannelSet::mono();
const auto none = juce::AudioChannelSet::disabled();
} // namespace

// One product row: the id for the Processor constructor, the expected host name, MIDI input, tail
// in seconds, and the number of catalogue rows not counting bypass.
struct IdentityCase
{
    int id;
    const char* name;
    bool acceptsMidi;
    double tailSeconds;
    int rows;
};

class ProcessorIdentity : public ::testing::TestWithParam<IdentityCase>
{
};

TEST_P (ProcessorIdentity, AnswersTheHost)
{
    const auto& expected = GetParam();
    Processor processor (expected.id);

    EXPECT_EQ (processor.getName(), juce::String (expected.name));
    EXPECT_EQ (processor.acceptsMidi(), expected.acceptsMidi);
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), expected.tailSeconds);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Only program 0 exists, so asking for program 3 leaves the current program at 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    // In this table the ids above 54 (57, 60 and 62) are instruments: no input bus, but still one
    // stereo output.
    const bool instrument = expected.id > 54;
    EXPECT_EQ (processor.getBusCount (true), instrument ? 0 : 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // Catalogue rows plus one bypass parameter; for Tidewater's 8 rows that makes 9.
    EXPECT_EQ (processor.getParameters().size(), expected.rows + 1);
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));

    // Before prepareToPlay, the analyser rate starts at 48000 and every meter starts at 0.
    EXPECT_EQ (processor.analyserSampleRate.load(), 48000.0);
    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.reductionMeter.load(), 0.0f);
    for (const auto& meter : processor.bandMeters)
        EXPECT_EQ (meter.load(), 0.0f);
    EXPECT_EQ (processor.cabinetName, "Original procedural cabinet");
}

TEST_P (ProcessorIdentity, BusLayouts)
{
    const auto& expected = GetParam();
    const Processor processor (expected.id);

    if (expected.id > 54)
    {
        // An instrument accepts mono or stereo output with no input, and refuses quadraphonic.
        EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (none, stereo)));
        EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (none, mono)));
        EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (none, juce::AudioChannelSet::quadraphonic())));
        return;
    }

    // An effect needs input and output of the same set, mono or stereo only; mismatched, 5.1 and
    // LCR layouts are refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (mono, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, mono)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (stereo, juce::AudioChannelSet::createLCR())));
}

TEST_P (ProcessorIdentity, ParametersFollowTheCatalogueRows)
{
    const auto& expected = GetParam();
    Processor processor (expected.id);
    const auto& descriptor = processor.descriptor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (descriptor.count, expected.rows);

    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        SCOPED_TRACE (rowSpec.id);
        // Rows are matched by index: the i-th host parameter must be the float parameter built
        // from the i-th descriptor row.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[row]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (rowSpec.id));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), juce::String (rowSpec.label));
        EXPECT_EQ (parameter->range.start, rowSpec.minimum);
        EXPECT_EQ (parameter->range.end, rowSpec.maximum);
        // Every row snaps to a 0.001 grid; only units that are exactly Hz or ms get skew 0.45, and
        // all others stay linear.
        EXPECT_EQ (parameter->range.interval, 0.001f);
        const bool skewed = std::strcmp (rowSpec.unit, "Hz") == 0 || std::strcmp (rowSpec.unit, "ms") == 0;
        EXPECT_EQ (parameter->range.skew, skewed ? 0.45f : 1.0f);
        EXPECT_FALSE (parameter->range.symmetricSkew);
        // No unit label is reported to the host through getLabel.
        EXPECT_EQ (parameter->getLabel(), juce::String());
        // JUCE keeps raw values as the image of a normalised value snapped to the 0.001 grid in
        // float arithmetic, so a default can come back a few millionths of the range away.
        const float tolerance = 1e-6f * (rowSpec.maximum - rowSpec.minimum);
        EXPECT_NEAR (processor.parameters.getRawParameterValue (rowSpec.id)->load(), rowSpec.defaultValue, tolerance);
        EXPECT_NEAR (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), rowSpec.defaultValue, tolerance);
    }

    // Bypass comes last, after every row, and defaults to off (0).
    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (parameters.getLast());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (bypass)->getDefaultValue(), 0.0f);
    // The parameter state tree is of type VekState, the same root name the preset tests build by
    // hand.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "VekState");
}

const IdentityCase identityCases[] = {
    { 0, "Vek Dynamics / EQ", false, 0.0, 0 },
    { 2, "Vek Kestrel", false, 0.0, 7 },
    { 11, "Vek Garnet", false, 0.0, 8 },
    { 17, "Vek Tidewater", false, 0.0, 8 },
    { 35, "Vek Cathedral", false, 30.0, 7 },
    { 41, "Vek Choirloft", false, 0.0, 6 },
    { 53, "Vek Boxwood", false, 0.0, 5 },
    { 57, "Vek Bronze", true, 10.0, 16 },
    { 60, "Vek Chapel", true, 10.0, 20 },
    { 62, "Vek Undertow", true, 10.0, 11 },
};

// Each instantiation is named product<id>, such as product17, so a failure names its product.
INSTANTIATE_TEST_SUITE_P (ProductTable, ProcessorIdentity, ::testing::ValuesIn (identityCases),
                          [] (const auto& info) { return "product" + std::to_string (info.param.id); });

TEST (ProcessorParameters, TidewaterOrderAndSkews)
{
    Processor processor (17);
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
    // Tidewater's order is four range rows, then frequency, q, threshold and mix, with bypass
    // last.
    EXPECT_EQ (ids.joinIntoString (","), "range1,range2,range3,range4,frequency,q,threshold,mix,bypass");

    // A "Hz" and a "ms" row get the skewed range, a row in "s" does not.
    Processor kestrel (2);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (kestrel.parameters.getParameter ("release"))->range.skew, 0.45f);
    Processor garnet (11);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (garnet.parameters.getParameter ("low_freq"))->range.skew, 0.45f);
    Processor regent (55);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (regent.parameters.getParameter ("attack"))->range.skew, 1.0f);
}

TEST (ProcessorParameters, SkewOnlyForExactHzAndMs)
{
    EXPECT_EQ (skewForUnit ("Hz"), 0.45f);
    EXPECT_EQ (skewForUnit ("ms"), 0.45f);
    // The match is exact and case-sensitive: lowercase, padded, prefixed, upper-case, other and
    // empty units all get skew 1.
    for (const char* unit : { "hz", "Hz ", " ms", "kHz", "MS", "s", "dB", "" })
        EXPECT_EQ (skewForUnit (unit), 1.0f) << "'" << unit << "'";
}

// Records the host-facing gesture and value notifications of a processor.
struct GestureRecorder : juce::AudioProcessorListener
{
    // Parameter indices in the order they arrive, kept separately for each kind of notification,
    // so a test can compare each sequence with an expected array.
    juce::Array<int> begins, ends, changes;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.add (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.add (index); }
};

TEST (ProcessorParameters, ResetToDefaultsRestoresRowsAndLeavesBypass)
{
    Processor processor (17);
    auto& parameters = processor.getParameters();
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (0.9f);

    GestureRecorder recorder;
    processor.addListener (&recorder);
    // The listener is attached only around resetToDefaults, so the earlier changes to 0.9 are not
    // recorded.
    processor.resetToDefaults();
    processor.removeListener (&recorder);

    // Indices 0 to 7 are Tidewater's eight rows. Index 8, bypass, which 0.9 turned on, gets no
    // gesture and no change and stays on after the reset.
    const juce::Array<int> rows { 0, 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ (recorder.begins, rows);
    EXPECT_EQ (recorder.ends, rows);
    EXPECT_EQ (recorder.changes, rows);

    for (int row = 0; row < processor.descriptor.count; ++row)
    {
        const auto& rowSpec = processor.descriptor.specs[row];
        // Defaults come back within a few millionths of the range, the same tolerance as in the
        // catalogue test, because of float rounding on the 0.001 grid.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (rowSpec.id)->load(), rowSpec.defaultValue, 1e-6f * (rowSpec.maximum - rowSpec.minimum));
    }
    EXPECT_EQ (processor.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
}

TEST (ProcessorParameters, ProductWithoutRowsHasOnlyBypass)
{
    // Ids 0 and 1 have no catalogue rows, so bypass is their only parameter.
    for (int id : { 0, 1 })
    {
        Processor processor (id);
        ASSERT_EQ (processor.getParameters().size(), 1);
        EXPECT_EQ (processor.getParameters()[0], processor.getBypassParameter());
    }
}

TEST (ProcessorEngine, EveryProductIdConstructsAndPrepares)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Every id from 0 to 62, including those not in the table above, must get through prepare, one
    // 64-sample block and release, and then report the prepared rate of 44100.
    for (int id = 0; id <= 62; ++id)
    {
        Processor processor (id);
        processor.prepareToPlay (44100.0, 64);
        processor.processBlock (buffer, midi);
        processor.releaseResources();
        EXPECT_EQ (processor.analyserSampleRate.load(), 44100.0) << id;
    }
}
