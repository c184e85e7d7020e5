#include "ChainStages.h"

// Lancet: six bells with one shared Q, their centres scaled together by the Frequency Scale.
namespace veksuite
{

namespace
{
constexpr float lancetCentre[6] = { 60.0f, 180.0f, 540.0f, 1600.0f, 4800.0f, 12000.0f };
} // namespace

DynamicsEngine::Frame DynamicsEngine::processLancet (float inLeft, float inRight, const float* p)
{
    // A bell follows its own gain row and the shared Frequency Scale and Global Q (rows 6, 7).
    constexpr std::uint32_t sharedRows = 1u << 6 | 1u << 7;
    for (int band = 0; band < 6 && movedRows != 0; ++band)
        if ((movedRows & (sharedRows | 1u << band)) != 0)
            bells[(std::size_t) band].design (lancetCentre[band] * p[6], p[7], p[band], sampleRate);
    const Lanes out = passBellChain (6, Lanes (inLeft, inRight));
    return { static_cast<float> (out.first()), static_cast<float> (out.second()) };
}

} // namespace veksuite
