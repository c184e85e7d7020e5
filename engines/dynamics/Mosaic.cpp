#include "ChainStages.h"

#include <cmath>

// Mosaic: twelve bells at fixed centres whose Q grows with their gain (1.1 at 0 dB, 2.45 at
// +-15 dB), so small moves are broad and large ones focused.
namespace veksuite
{

namespace
{
constexpr float mosaicCentre[12] = { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 6000.0f, 8000.0f, 16000.0f };
} // namespace

DynamicsEngine::Frame DynamicsEngine::processMosaic (float inLeft, float inRight, const float* p)
{
    // Each bell follows only its own gain row.
    for (int band = 0; band < 12 && movedRows != 0; ++band)
        if (((movedRows >> band) & 1u) != 0)
            bells[(std::size_t) band].design (mosaicCentre[band], 1.1f + 0.09f * std::fabs (p[band]), p[band], sampleRate);
    const Lanes out = passBellChain (12, Lanes (inLeft, inRight));
    const float gain = outputLevel.of (p[12]);
    return { static_cast<float> (out.first()) * gain, static_cast<float> (out.second()) * gain };
}

} // namespace veksuite
