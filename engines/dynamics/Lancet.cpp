#include "DynamicsEngine.h"

// Lancet: six bells with one shared Q, their centres scaled together by the Frequency Scale.
namespace veksuite
{

namespace
{
constexpr float lancetCentre[6] = { 60.0f, 180.0f, 540.0f, 1600.0f, 4800.0f, 12000.0f };
} // namespace

DynamicsEngine::Frame DynamicsEngine::processLancet (float inLeft, float inRight, const float* p)
{
    if (designsOutdated())
        for (int band = 0; band < 6; ++band)
            designStage (band, Peak, lancetCentre[band] * p[6], p[7], p[band]);
    float left = inLeft, right = inRight;
    filterStages (6, left, right);
    return { left, right };
}

} // namespace veksuite
