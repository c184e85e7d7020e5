#include "ChainStages.h"
#include "PreciseExp2.h"
#include "ShelfDesign.h"

// Janus: low and high shelves on the mid and on the side signal, each with its own gain. The
// encoder and decoder are orthonormal (both scale by 1/sqrt 2), so at 0 dB the chain is
// transparent, and a mono input has no side for the side shelves to act on.
namespace veksuite
{

namespace
{
constexpr float orthonormal = 0.70710677f;
constexpr double slope = 0.7;
} // namespace

// Sections 0 and 1 are the mid and side low shelves (lane pair 0), 2 and 3 the mid and side high
// shelves (lane pair 1). Each shelf follows its own gain row and its pair's frequency row (4 for
// the low shelves, 5 for the high ones), and is re-designed only when one of those two moved, or
// when prepare() reset it (the first frame after prepare() may have moved only some rows). The
// cos and sin of w0 stay in the section while only the gain moves; the gain's way to the
// coefficients is kept short (an inline exponential, the normalising division beside the
// square root), as it decides the cost of a frame whose gain is automated.
void DynamicsEngine::designJanus (const float* p)
{
    const auto designShelf = [this, p] (int pair, int lane, int kind, int gainRow, int frequencyRow) {
        auto& section = sections[(std::size_t) (2 * pair + lane)];
        if ((movedRows & (1u << gainRow | 1u << frequencyRow)) == 0 && section.sampleRate == sampleRate)
            return;
        const double f = clampedFrequency (p[frequencyRow], sampleRate);
        if (f != section.frequency || sampleRate != section.sampleRate)
        {
            // The side shelf shares the mid shelf's corner, designed just before it.
            const auto& mid = sections[(std::size_t) (2 * pair)];
            if (lane == 1 && f == mid.frequency && sampleRate == mid.sampleRate)
                section.cosW0 = mid.cosW0, section.sinW0 = mid.sinW0;
            else
            {
                const double w0 = angleOf (f, sampleRate);
                section.cosW0 = std::cos (w0);
                section.sinW0 = std::sin (w0);
            }
        }
        section.kind = kind, section.frequency = f, section.q = slope, section.gainDb = p[gainRow], section.sampleRate = sampleRate;
        const double A = exp2OfFloat (p[gainRow], 3.32192809488736234787 / 40.0); // 10^(gain / 40)
        const auto k = shelfCoefficients (kind, section.cosW0, section.sinW0, A, slope);
        section.b0 = k.b0, section.b1 = k.b1, section.b2 = k.b2, section.a1 = k.a1, section.a2 = k.a2;
        stagePairs[(std::size_t) pair].takeLane (lane, section);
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
