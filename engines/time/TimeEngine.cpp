#include "TimeEngine.h"

#include <cmath>

namespace veksuite
{

TimeEngine::TimeEngine (ProductId productId)
    : product (productId), descriptor (buildTimeDescriptor (productId))
{
}

void TimeEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void TimeEngine::process (float& left, float& right, const float*)
{
    // Until the products are built the input passes through; a non-finite sample becomes 0.
    left = std::isfinite (left) ? left : 0.0f;
    right = std::isfinite (right) ? right : 0.0f;
}

} // namespace veksuite
