#pragma once

#include "BiquadSection.h"
#include "Lanes.h"

// Two sections with designs of their own (Janus's mid and side shelves) filtered in one pair of
// lanes: x0 through the first, x1 through the second, exactly as two process() calls would.
namespace veksuite
{

inline void processPair (BiquadSection& first, BiquadSection& second, double& x0, double& x1)
{
    const Lanes x (x0, x1);
    const Lanes y = Lanes (first.b0, second.b0) * x + Lanes (first.z1, second.z1);
    const Lanes z1 = flushTiny (Lanes (first.b1, second.b1) * x - Lanes (first.a1, second.a1) * y + Lanes (first.z2, second.z2));
    const Lanes z2 = flushTiny (Lanes (first.b2, second.b2) * x - Lanes (first.a2, second.a2) * y);
    first.z1 = z1.first();
    second.z1 = z1.second();
    first.z2 = z2.first();
    second.z2 = z2.second();
    x0 = y.first();
    x1 = y.second();
}

} // namespace veksuite
