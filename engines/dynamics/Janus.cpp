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
// shelves (lane pair 1). Each shelf follows its own gain row and its pair's frequency row (4 for
// the low shelves, 5 for the high ones), and is looked at only when one of those two moved.
// Out of line: the frame's filtering keeps its values in registers when nothing moved.
void DynamicsEngine::designJanus (const float* p)
{
    const auto designShelf = [this, p] (int pair, int lane, int kind, int gainRow, int frequencyRow) {
        if ((movedRows & (1u << gainRow | 1u << frequencyRow)) != 0)
            designPairLane (pair, lane, kind, p[frequencyRow], 0.7, p[gainRow]);
    };
    designShelf (0, 0, LowShelf, 0, 4);
    designShelf (0, 1, LowShelf, 2, 4);
    designShelf (1, 0, HighShelf, 1, 5);
    designShelf (1, 1, HighShelf, 3, 5);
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
