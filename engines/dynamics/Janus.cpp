#include "ChainStages.h"

// Janus: low and high shelves on the mid and on the side signal, each with its own gain. The
// encoder and decoder are orthonormal (both scale by 1/sqrt 2), so at 0 dB the chain is
// transparent, and a mono input has no side for the side shelves to act on.
namespace veksuite
{

namespace
{
constexpr float orthonormal = 0.70710677f;
} // namespace

// Sections 0 and 1 are the mid and side low shelves (lane pair 0), 2 and 3 the mid and side high
// shelves (lane pair 1). The low shelves follow rows 0, 2 and 4, the high shelves rows 1, 3 and 5.
// Out of line: the frame's filtering keeps its values in registers when nothing moved.
void DynamicsEngine::designJanus (const float* p)
{
    constexpr std::uint32_t lowRows = 1u << 0 | 1u << 2 | 1u << 4, highRows = 1u << 1 | 1u << 3 | 1u << 5;
    if ((movedRows & lowRows) != 0)
    {
        designPairLane (0, 0, LowShelf, p[4], 0.7, p[0]);
        designPairLane (0, 1, LowShelf, p[4], 0.7, p[2]);
    }
    if ((movedRows & highRows) != 0)
    {
        designPairLane (1, 0, HighShelf, p[5], 0.7, p[1]);
        designPairLane (1, 1, HighShelf, p[5], 0.7, p[3]);
    }
}

DynamicsEngine::Frame DynamicsEngine::processJanus (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
        designJanus (p);

    // Mid and side through their low shelves, then their high shelves, in float between them.
    Lanes midSide ((inLeft + inRight) * orthonormal, (inLeft - inRight) * orthonormal);
    midSide = passStage (1, passStage (0, midSide));
    const auto mid = static_cast<float> (midSide.first()), side = static_cast<float> (midSide.second());
    const float gain = outputLevel.of (p[6]);
    return { (mid + side) * orthonormal * gain, (mid - side) * orthonormal * gain, p[7] * 0.01f };
}

} // namespace veksuite
