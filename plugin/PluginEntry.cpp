#include "Processor.h"

// A module hosts exactly one product of the suite; the build gives each module its ProductId.
#ifndef VEK_PRODUCT_ID
 #error "VEK_PRODUCT_ID must name the module's ProductId"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor (VEK_PRODUCT_ID);
}
