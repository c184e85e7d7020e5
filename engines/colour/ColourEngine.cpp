#include "ColourEngine.h"

#include <algorithm>
#include <cmath>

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

void ColourEngine::process (float& left, float& right, const float*)
{
    // Until the products are built the input passes through; a non-finite sample becomes 0.
    left = std::isfinite (left) ? left : 0.0f;
    right = std::isfinite (right) ? right : 0.0f;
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
