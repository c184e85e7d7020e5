#include "ProductParameter.h"
#include "ParameterLayout.h"

#include <cmath>

namespace
{
constexpr double gridStepsPerUnit = 1000.0; // the 0.001 grid

// The legal value nearest to value: on the 0.001 grid (the catalogue's limits lie on it), within
// the range. Dividing a whole number of steps by 1000 gives the double nearest the decimal.
float snapToGrid (double start, double end, double value)
{
    if (std::isnan (value))
        return (float) value; // left for the parameter to refuse
    const double snapped = std::floor (value * gridStepsPerUnit + 0.5) / gridStepsPerUnit;
    if (! (snapped > start) || end <= start)
        return (float) start;
    return (float) (snapped >= end ? end : snapped);
}

// The real value at a proportion: start + (end - start) * p^(1/skew), in double. A float proportion
// cannot tell apart all the grid values of a wide range, so of the values that share this
// proportion's float the roundest decimal is taken: a default or a typed round value comes back as
// it was, never one float step beside it.
float valueAtProportion (double start, double end, double skew, float proportion)
{
    if (std::isnan (proportion))
        return proportion; // left for the parameter to refuse
    const auto valueAt = [&] (double p) { return start + (end - start) * std::pow (p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p), 1.0 / skew); };
    const double lowest = valueAt (0.5 * ((double) proportion + std::nextafter (proportion, -1.0f)));
    const double highest = valueAt (0.5 * ((double) proportion + std::nextafter (proportion, 2.0f)));
    const double exact = valueAt (proportion);
    for (double step = 1000.0; step >= 0.001; step /= 10.0)
    {
        const double roundest = std::round (exact / step) * step;
        if (roundest >= lowest && roundest <= highest)
            return snapToGrid (start, end, roundest);
    }
    return snapToGrid (start, end, exact);
}

juce::NormalisableRange<float> rowRange (const veksuite::ParameterSpec& row)
{
    const double skew = skewForUnit (row.unit);
    juce::NormalisableRange<float> range (
        row.minimum, row.maximum,
        [skew] (float start, float end, float proportion) { return valueAtProportion (start, end, skew, proportion); },
        [skew] (float start, float end, float value) {
            const double linear = ((double) value - start) / ((double) end - start);
            return (float) std::pow (linear > 0.0 ? (linear < 1.0 ? linear : 1.0) : 0.0, skew);
        },
        [] (float start, float end, float value) { return snapToGrid (start, end, value); });
    range.interval = 1.0f / (float) gridStepsPerUnit;
    range.skew = (float) skew;
    return range;
}
} // namespace

ProductParameter::ProductParameter (const veksuite::ParameterSpec& row)
    : juce::AudioParameterFloat (juce::ParameterID { row.id, 1 }, row.label, rowRange (row), row.defaultValue),
      lastFinite (get())
{
}

void ProductParameter::valueChanged (float newValue)
{
    if (std::isfinite (newValue))
        lastFinite = newValue;
    else
        juce::AudioParameterFloat::operator= (lastFinite); // puts the last finite value back and tells the host
}

bool ProductParameter::parseNumber (const juce::String& text, double& number)
{
    const auto trimmed = text.trim();
    auto* start = trimmed.toRawUTF8();
    const auto* p = start;
    if (*p == '-' || *p == '+')
        ++p;
    const auto* digits = p;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        ++p;
    if (p == digits || (p == digits + 1 && *digits == '.'))
        return false;

    // What follows the number may only be a unit: letters, '%' and spaces.
    for (const auto* rest = p; *rest != 0; ++rest)
        if (! (juce::CharacterFunctions::isLetter (*rest) || *rest == '%' || *rest == ' '))
            return false;

    number = juce::String (start, (size_t) (p - start)).getDoubleValue();
    return std::isfinite (number);
}

float ProductParameter::getValueForText (const juce::String& text) const
{
    double number = 0.0;
    if (! parseNumber (text, number))
        return convertTo0to1 (get());
    const auto& range = getNormalisableRange();
    return range.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, number));
}
