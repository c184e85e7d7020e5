#include "ColourEngine.h"

#include <algorithm>

namespace veksuite
{

ColourEngine::ColourEngine (ProductId productId)
    : product (productId), parameterCount (buildColourDescriptor (productId).count)
{
}

void ColourEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void ColourEngine::process (float&, float&, const float*)
{
}

void ColourEngine::setImpulseResponse (const std::vector<float>& samples)
{
    if (samples.empty())
        cabinetImpulse.assign (1, 1.0f);
    else
        cabinetImpulse.assign (samples.begin(), samples.begin() + std::min<std::size_t> (samples.size(), maxImpulseLength));

    for (auto& history : cabinetHistory)
        history.fill (0.0f);
    cabinetWriteIndex = 0;
}

} // namespace veksuite
