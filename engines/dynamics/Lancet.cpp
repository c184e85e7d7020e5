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
    if (designsOutdated())
        for (int band = 0; band < 6; ++band)
            bells[(std::size_t) band].design (lancetCentre[band] * p[6], p[7], p[band], sampleRate);
    Lanes out (inLeft, inRight);
    for (int band = 0; band < 6; ++band)
        out = passBell (band, out);
    return { static_cast<float> (out.first()), static_cast<float> (out.second()) };
}

} // namespace veksuite
