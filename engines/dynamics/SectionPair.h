#pragma once

#include "BiquadSection.h"
#include "Lanes.h"

// Two second-order sections side by side in one pair of lanes: the two channels of a stereo stage
// (one design in both lanes) or Janus's mid and side shelves (a design per lane). Coefficients
// and states are kept in lane form, so a frame loads each of them once instead of gathering them
// from two BiquadSections. The designs themselves live in BiquadSections, whose cache decides
// when they change.
namespace veksuite
{

struct SectionPair
{
    Lanes b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    Lanes z1 = 0.0, z2 = 0.0;

    // Takes the coefficients of the first lane's and the second lane's design; the states stay.
    void take (const BiquadSection& first, const BiquadSection& second)
    {
        b0 = Lanes (first.b0, second.b0);
        b1 = Lanes (first.b1, second.b1);
        b2 = Lanes (first.b2, second.b2);
        a1 = Lanes (first.a1, second.a1);
        a2 = Lanes (first.a2, second.a2);
    }

    // One sample of both lanes in transposed direct form II, exactly as BiquadSection::process
    // computes each; a lane's two states flush to 0 together below 1e-25.
    Lanes filter (Lanes x)
    {
        const Lanes y = b0 * x + z1;
        Lanes z[2] = { b1 * x - a1 * y + z2, b2 * x - a2 * y };
        flushTogether (z, 2);
        z1 = z[0];
        z2 = z[1];
        return y;
    }
};

} // namespace veksuite
