#include "DynamicsEngine.h"
#include "SectionPair.h"

// Janus: low and high shelves on the mid and on the side signal, each with its own gain. The
// encoder and decoder are orthonormal (both scale by 1/sqrt 2), so at 0 dB the chain is
// transparent, and a mono input has no side for the side shelves to act on.
namespace veksuite
{

namespace
{
constexpr float orthonormal = 0.70710677f;
} // namespace

DynamicsEngine::Frame DynamicsEngine::processJanus (float inLeft, float inRight, const float* p)
{
    // Sections 0 and 1 are the mid and side low shelves, 2 and 3 the mid and side high shelves.
    if (designsOutdated())
    {
        designSection (sections[0], LowShelf, p[4], 0.7, p[0], sampleRate);
        designSection (sections[1], LowShelf, p[4], 0.7, p[2], sampleRate);
        designSection (sections[2], HighShelf, p[5], 0.7, p[1], sampleRate);
        designSection (sections[3], HighShelf, p[5], 0.7, p[3], sampleRate);
    }

    // Mid and side through their low shelves, then their high shelves, in float between them.
    Lanes midSide ((inLeft + inRight) * orthonormal, (inLeft - inRight) * orthonormal);
    midSide = roundedToFloat (filterPair (sections[0], sections[1], midSide));
    midSide = roundedToFloat (filterPair (sections[2], sections[3], midSide));
    const auto mid = static_cast<float> (midSide.first()), side = static_cast<float> (midSide.second());
    const float gain = outputLevel.of (p[6]);
    return { (mid + side) * orthonormal * gain, (mid - side) * orthonormal * gain, p[7] * 0.01f };
}

} // namespace veksuite
