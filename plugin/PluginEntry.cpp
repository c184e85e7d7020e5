#include "Processor.h"

// The module hosts exactly one product of the suite: Tidewater, the four-band dynamic equaliser.
constexpr int moduleProductId = 17;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor (moduleProductId);
}
