#include "plugin/ProductParameter.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

// The host parameters of every product: catalogue values exactly, text entry that makes sense,
// and values from a host that are not numbers.
namespace
{
// The text the editor and the host show for the value, to the grid's three decimals.
juce::String shown (juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getValue(), 0);
}

// The XML text inside a state blob (after "VC2!" and the length).
juce::String stateText (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}
} // namespace

// Every row of every product: the default goes in, comes out and is shown exactly; the host state
// holds it exactly; and a round value typed on the grid comes back exactly.
TEST (ProductParameters, CatalogueValuesAreExact)
{
    for (int id = 0; id <= 62; ++id)
    {
        Processor processor (id);
        const auto& descriptor = processor.descriptor;
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);

        for (int row = 0; row < descriptor.count; ++row)
        {
            const auto& rowSpec = descriptor.specs[row];
            SCOPED_TRACE (juce::String (id) + " " + rowSpec.id);
            auto* parameter = processor.getParameters()[row];
            EXPECT_EQ (processor.parameters.getRawParameterValue (rowSpec.id)->load(), rowSpec.defaultValue);
            EXPECT_EQ (shown (*parameter), juce::String (rowSpec.defaultValue, 3));
            EXPECT_EQ ((float) xml->getChildByAttribute ("id", rowSpec.id)->getDoubleAttribute ("value"), rowSpec.defaultValue);

            // Round values across the range: typed in, they read back as typed.
            for (const double fraction : { 0.0, 0.25, 0.5, 0.75, 1.0 })
            {
                const double typed = std::round (rowSpec.minimum + fraction * (rowSpec.maximum - rowSpec.minimum));
                if (typed < rowSpec.minimum || typed > rowSpec.maximum)
                    continue;
                parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (typed)));
                EXPECT_EQ (processor.parameters.getRawParameterValue (rowSpec.id)->load(), (float) typed) << typed;
            }
        }
    }
}

TEST (ProductParameters, RoundValueSurvivesAStateRoundTrip)
{
    Processor source (17);
    source.parameters.getParameter ("range2")->setValueNotifyingHost (source.parameters.getParameter ("range2")->getValueForText ("-7.5"));
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    EXPECT_TRUE (stateText (blob).contains ("value=\"-7.5\"")) << stateText (blob);
    EXPECT_TRUE (stateText (blob).contains ("value=\"-6.0\"")) << stateText (blob);

    Processor restored (17);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.parameters.getRawParameterValue ("range2")->load(), -7.5f);
    EXPECT_EQ (restored.parameters.getRawParameterValue ("range1")->load(), -6.0f);
}

// Text that is not a number leaves the value alone; a number with or without its unit is taken,
// and one outside the range is clamped.
TEST (ProductParameters, TextEntry)
{
    struct Case
    {
        const char* id; // of a Garnet (11) row
        const char* text;
        float expected; // NaN: unchanged
    };
    const float unchanged = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "low_freq", "250", 250.0f },
        { "low_freq", "250 Hz", 250.0f },
        { "low_freq", "250Hz", 250.0f },
        { "low_freq", " 120.5 ", 120.5f },
        { "low_freq", "abc", unchanged },
        { "low_freq", "", unchanged },
        { "low_freq", "Hz", unchanged },
        { "low_freq", "1,5", unchanged },
        { "low_freq", "5000", 300.0f },
        { "low_freq", "-40", 30.0f },
        { "output", "-3 dB", -3.0f },
        { "output", "+4", 4.0f },
        { "output", "-.5", -0.5f },
        { "output", "-", unchanged },
        { "output", "nan", unchanged },
    };
    for (const auto& c : cases)
    {
        Processor processor (11);
        auto* parameter = processor.parameters.getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        const float before = processor.parameters.getRawParameterValue (c.id)->load();
        parameter->setValueNotifyingHost (parameter->getValueForText (c.text));
        const float after = processor.parameters.getRawParameterValue (c.id)->load();
        EXPECT_EQ (after, std::isnan (c.expected) ? before : c.expected) << c.id << " '" << c.text << "'";
    }
}

// A host that sends a normalised value that is not a number changes nothing: the parameter keeps
// its last finite value, the audio path never sees NaN, and the next state saves and restores.
// Infinite values are clamped to the range's ends on their way in, as any out-of-range value is.
TEST (ProductParameters, NonFiniteHostValueIsIgnored)
{
    Processor processor (17);
    processor.prepareToPlay (48000.0, 256);
    for (const auto* id : { "q", "threshold" })
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter (id));
        parameter->setValueNotifyingHost (0.3f);
        const float kept = processor.parameters.getRawParameterValue (id)->load();
        const auto& range = parameter->getNormalisableRange();
        const struct { float sent, expected; } cases[] = {
            { std::numeric_limits<float>::quiet_NaN(), kept },
            { std::numeric_limits<float>::infinity(), range.end },
            { -std::numeric_limits<float>::infinity(), range.start },
            { std::numeric_limits<float>::quiet_NaN(), range.start },
        };
        for (const auto& c : cases)
        {
            parameter->setValue (c.sent);
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
            EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), c.expected) << id << " " << c.sent;
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << id;
        }
        parameter->setValueNotifyingHost (0.3f);
    }

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.parameters.getParameter ("q")->setValue (std::numeric_limits<float>::quiet_NaN());

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    EXPECT_FALSE (stateText (blob).containsIgnoreCase ("nan"));
    Processor restored (17);
    EXPECT_TRUE (restored.applyState (blob.getData(), (int) blob.getSize()));
    EXPECT_EQ (restored.parameters.getRawParameterValue ("q")->load(), processor.parameters.getRawParameterValue ("q")->load());
}
