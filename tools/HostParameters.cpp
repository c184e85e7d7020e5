/*
 * Maps typed plain values onto a plug-in's normalised parameters. Each setting is split and
 * checked as a number, then matched to a parameter by exact name. It is range-checked against the
 * parameter's own texts at 0 and 1 and set inside a change gesture. Settings apply in order and
 * stop at the first failure, so earlier ones stay set.
 */
#include "HostParameters.h"

namespace
{
// Accepts only digits, signs, dots and exponent letters, so "inf", "nan" and "3dB" fail; isfinite
// rejects overflows such as "1e999".
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

// The plain range as the plug-in displays it: the texts of the normalised ends. A switch such
// as Bypass has non-numeric texts ("Off", "On") and takes 0 or 1.
bool plainRange (juce::AudioProcessorParameter& parameter, double& minimum, double& maximum)
{
    return parseNumber (parameter.getText (0.0f, 64), minimum) && parseNumber (parameter.getText (1.0f, 64), maximum);
}

juce::String parameterNames (juce::AudioProcessor& plugin)
{
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        names.add (parameter->getName (1024));
    return names.joinIntoString (", ");
}
} // namespace

// Returns the first parameter whose name matches exactly, case included; null when none does.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;
    return nullptr;
}

bool applySettings (juce::AudioProcessor& plugin, const juce::StringArray& settings, juce::String& error)
{
    for (const auto& setting : settings)
    {
        const auto name = setting.upToLastOccurrenceOf ("=", false, false).trim();
        const auto valueText = setting.fromLastOccurrenceOf ("=", false, false);
        double value = 0.0;
        if (! setting.containsChar ('=') || ! parseNumber (valueText, value))
        {
            error = "expected <parameter name>=<number>, got: " + setting;
            return false;
        }

        auto* parameter = findParameter (plugin, name);
        if (parameter == nullptr)
        {
            error = plugin.getName() + " has no parameter \"" + name + "\"; its parameters are " + parameterNames (plugin);
            return false;
        }

        double minimum = 0.0, maximum = 1.0;
        const bool continuous = plainRange (*parameter, minimum, maximum);
        // The ends are ordered with min and max because a parameter's text at 0 can be the larger
        // one; a non-numeric range admits only 0 and 1.
        if (value < std::min (minimum, maximum) || value > std::max (minimum, maximum) || (! continuous && value != 0.0 && value != 1.0))
        {
            const auto allowed = continuous ? juce::String (minimum) + " to " + juce::String (maximum) : juce::String ("0 or 1");
            error = name + " of " + plugin.getName() + " takes " + allowed + ", not " + valueText.trim();
            return false;
        }

        // A plain value goes back through the plug-in's own getValueForText, written with six
        // decimals, so "-12" lands where the plug-in shows -12. A switch's 0 or 1 is already
        // normalised.
        const float normalised = continuous ? parameter->getValueForText (juce::String (value, 6)) : static_cast<float> (value);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
    return true;
}

juce::var describeParameterValues (juce::AudioProcessor& plugin)
{
    juce::Array<juce::var> result;
    for (auto* parameter : plugin.getParameters())
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", parameter->getName (1024));
        object->setProperty ("normalised", parameter->getValue());
        object->setProperty ("text", parameter->getCurrentValueAsText());
        result.add (object);
    }
    return result;
}
