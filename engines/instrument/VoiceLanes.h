#pragma once

#include "VectorUnit.h"
#include "Voice.h"

#include <cstdint>
#if defined(_MSC_VER)
    #include <intrin.h>
#endif

// The sixteen voices side by side, one lane per voice (lane i is voice i): what the instruments
// rendered in lanes keep per voice, as arrays, so that one loop over the lanes runs on the
// vector unit. A free voice's lane has gain 0.
namespace veksuite
{

constexpr int laneCount = 16;
using LaneValues = double[laneCount];
using LaneSignals = float[laneCount];

struct alignas (64) VoiceLanes
{
    // Velocity and seconds since the start; the pan gains, this frame's envelope x velocity and
    // sample, all single-precision signals, so that the mix takes sixteen lanes to a register.
    alignas (64) LaneValues velocity {}, time {};
    alignas (64) LaneSignals panLeft {}, panRight {}, gain {}, sample {};
    // The envelope stage a lane steps, Decay or Sustain, and then its value; any other stage (or
    // a free lane) is the voice's own to step.
    alignas (64) std::int32_t stage[laneCount] {};
    alignas (64) float envelope[laneCount] {};
    // Exponential decays stepped by one multiplication per frame, each at a rate shared by all
    // voices (so one factor per decay).
    alignas (64) LaneValues decay[5] {};
    // Bronze: the four operators' phases and increments, operator 4's last output. Satin Keys:
    // the fundamental's phase and increment (the first of each).
    alignas (64) LaneValues phase[4] {}, increment[4] {}, feedback {};
    // Satin Keys: modes 1 to 3 each as a unit vector (cos, sin) and its per-frame turn; whether
    // each of the four modes sounds, each mode's gain (its weight where it sounds, else 0) and the
    // strike's (Tine x velocity x 2), which change only with the knobs and the notes.
    alignas (64) LaneValues modeCos[3] {}, modeSin[3] {}, stepCos[3] {}, stepSin[3] {}, audible[4] {};
    alignas (64) LaneValues modeGain[4] {}, strikeGain {};
    // The mix's panned samples, left and right, summed in place.
    alignas (64) double mixed[2][laneCount] {};
};

// The lowest lane whose bit is set in a non-zero set of lanes.
inline int lowestLane (std::uint32_t lanes)
{
#if defined(_MSC_VER) && ! defined(__clang__)
    unsigned long index;
    _BitScanForward (&index, lanes);
    return static_cast<int> (index);
#else
    return __builtin_ctz (lanes);
#endif
}

// Steps each lane's time, scales its sample by its gain, pans it, and sums the lanes in pairs,
// which vectorises where a running sum could not; count is a power of two. Always inlined, so
// that it runs on the unit of the product's lane loop that calls it.
struct LaneMix
{
    float left, right;
};

// Adds the upper half of the first 2 x width lanes to the lower half, in both channels. A width
// known when compiling gives straight vector code, without the loops a running width needs.
template <int width>
VEK_LANE_BODY inline void foldLanes (double (&mixed)[2][laneCount])
{
    for (auto& channel : mixed)
        for (int lane = 0; lane < width; ++lane)
            channel[lane] += channel[lane + width];
}

VEK_LANE_BODY inline LaneMix mixLanes (VoiceLanes& v, int count, double frameSeconds)
{
    auto& mixed = v.mixed;
    for (int lane = 0; lane < count; ++lane)
    {
        v.time[lane] += frameSeconds;
        const float s = v.sample[lane] * v.gain[lane];
        mixed[0][lane] = v.panLeft[lane] * s;
        mixed[1][lane] = v.panRight[lane] * s;
    }
    switch (count)
    {
        case 16: foldLanes<8> (mixed); [[fallthrough]];
        case 8: foldLanes<4> (mixed); [[fallthrough]];
        case 4: foldLanes<2> (mixed); [[fallthrough]];
        case 2: foldLanes<1> (mixed); break;
        default: break;
    }
    return { static_cast<float> (mixed[0][0]), static_cast<float> (mixed[1][0]) };
}

} // namespace veksuite
