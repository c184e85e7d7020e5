#include "TimeEngine.h"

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

void TimeEngine::process (float&, float&, const float*)
{
}

} // namespace veksuite
