#pragma once

#include "BiquadSection.h"
#include "Lanes.h"

// One sample of each of two sections in one pair of lanes: lane 0 through the first, lane 1
// through the second, each with its own design, exactly as two process() calls would compute.
// Serves the stereo stages (whose two sections share one design) and Janus's mid and side shelves.
namespace veksuite
{

inline Lanes filterPair (BiquadSection& first, BiquadSection& second, Lanes x)
{
    const Lanes y = Lanes (first.b0, second.b0) * x + Lanes (first.z1, second.z1);
    Lanes z[2] = { Lanes (first.b1, second.b1) * x - Lanes (first.a1, second.a1) * y + Lanes (first.z2, second.z2),
                   Lanes (first.b2, second.b2) * x - Lanes (first.a2, second.a2) * y };
    flushTogether (z, 2);
    first.z1 = z[0].first();
    second.z1 = z[0].second();
    first.z2 = z[1].first();
    second.z2 = z[1].second();
    return y;
}

} // namespace veksuite
