#pragma once

#include "VectorUnit.h"
#include "Voice.h"

#include <cstddef>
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
    // sample (where the product's loop stores it), all single-precision signals, so that the mix
    // takes sixteen lanes to a register.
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
    // Each lane's panned sample, left and right, for the mix to sum.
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

// The mix of the lanes, in three steps that product lane loops share (always inlined, so that
// they run on the unit of the loop that calls them): each lane's time steps, its sample is scaled
// by its gain and panned (mixLane, inside a product's own loop, which then need not store the
// sample and read it back), and the lanes are summed in pairs (sumLanes), which vectorises where
// a running sum could not.
struct LaneMix
{
    float left, right;
};

VEK_LANE_BODY inline void mixLane (VoiceLanes& v, int lane, float sample, double frameSeconds)
{
    v.time[lane] += frameSeconds;
    const float s = sample * v.gain[lane];
    v.mixed[0][lane] = v.panLeft[lane] * s;
    v.mixed[1][lane] = v.panRight[lane] * s;
}

// The first count lanes summed in pairs, upper half onto lower half until one is left: halves in
// local arrays of sizes known when compiling, which the compiler keeps in registers.
template <std::size_t count>
VEK_LANE_BODY inline double sumInPairs (const double* values)
{
    if constexpr (count == 1)
        return values[0];
    else
    {
        double half[count / 2];
        for (std::size_t lane = 0; lane < count / 2; ++lane)
            half[lane] = values[lane] + values[lane + count / 2];
        return sumInPairs<count / 2> (half);
    }
}

// Both channels of the first count lanes; count is a power of two up to laneCount.
VEK_LANE_BODY inline LaneMix sumLanes (const VoiceLanes& v, int count)
{
    auto sum = [&] (const double* channel) {
        switch (count)
        {
            case 16: return sumInPairs<16> (channel);
            case 8: return sumInPairs<8> (channel);
            case 4: return sumInPairs<4> (channel);
            case 2: return sumInPairs<2> (channel);
            default: return sumInPairs<1> (channel);
        }
    };
    static_assert (laneCount == 16, "sumLanes sums up to sixteen lanes");
    return { static_cast<float> (sum (v.mixed[0])), static_cast<float> (sum (v.mixed[1])) };
}

// The mix of the samples a product loop has stored.
VEK_LANE_BODY inline LaneMix mixLanes (VoiceLanes& v, int count, double frameSeconds)
{
    for (int lane = 0; lane < count; ++lane)
        mixLane (v, lane, v.sample[lane], frameSeconds);
    return sumLanes (v, count);
}

} // namespace veksuite
