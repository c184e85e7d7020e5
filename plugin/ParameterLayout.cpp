/*
 * Turns a product's catalogue rows into host parameters, one ProductParameter per row in row
 * order, then appends the bypass switch, so the parameter order follows the catalogue.
 */
#include "ParameterLayout.h"
#include "ProductParameter.h"

#include "catalogue/ProductDescriptor.h"

#include <cstring>

float skewForUnit (const char* unit)
{
    // The match is exact and case-sensitive: "Hz" gives 0.45, while "hz" or "kHz" gives 1.
    return (std::strcmp (unit, "Hz") == 0 || std::strcmp (unit, "ms") == 0) ? 0.45f : 1.0f;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int productId)
{
    const auto descriptor = veksuite::buildDescriptor (productId);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int row = 0; row < descriptor.count; ++row)
        layout.add (std::make_unique<ProductParameter> (descriptor.specs[row]));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassParameterId, 1 }, "Bypass", false));
    return layout;
}
