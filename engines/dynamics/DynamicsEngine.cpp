#include "DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

DynamicsEngine::DynamicsEngine (ProductId productId)
    : product (productId), descriptor (buildDynamicsDescriptor (productId))
{
}

void DynamicsEngine::prepare (double newSampleRate, int)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 44100.0;
}

void DynamicsEngine::process (float&, float&, const float*)
{
}

float DynamicsEngine::bandGain (int band) const
{
    return bandMeter[std::clamp (band, 0, 3)];
}

} // namespace veksuite
