#pragma once

#include "Voice.h"

// The sixteen voices side by side, one lane per voice (lane i is voice i): what the instruments
// rendered in lanes keep per voice, as arrays, so that one loop over the lanes runs on the
// vector unit. A free voice's lane has gain 0.
namespace veksuite
{

constexpr int laneCount = 16;
using LaneValues = double[laneCount];

struct alignas (64) VoiceLanes
{
    // Velocity, seconds since the start, pan gains, this frame's envelope x velocity and sample.
    alignas (64) LaneValues velocity {}, time {}, panLeft {}, panRight {}, gain {}, sample {};
    // Exponential decays stepped by one multiplication per frame, each at a rate shared by all
    // voices (so one factor per decay).
    alignas (64) LaneValues decay[5] {};
    // Bronze: the four operators' phases and increments, operator 4's last output.
    alignas (64) LaneValues phase[4] {}, increment[4] {}, feedback {};
    // Satin Keys: each mode as a unit vector (cos, sin), its per-frame turn and whether it sounds.
    alignas (64) LaneValues modeCos[4] {}, modeSin[4] {}, stepCos[4] {}, stepSin[4] {}, audible[4] {};
};

} // namespace veksuite
