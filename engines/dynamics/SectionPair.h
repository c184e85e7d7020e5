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

    // Takes one design's coefficients into both lanes; the states stay.
    void take (const BiquadSection& design)
    {
        b0 = design.b0, b1 = design.b1, b2 = design.b2, a1 = design.a1, a2 = design.a2;
    }

    // Takes one design's coefficients into both lanes with a gain in front of the filter folded
    // into the feed-forward coefficients: filtering x then gives the design's output and states
    // for inputGain x (within double rounding), without a multiplication on the signal's path.
    void takeWithInputGain (const BiquadSection& design, double inputGain)
    {
        b0 = design.b0 * inputGain, b1 = design.b1 * inputGain, b2 = design.b2 * inputGain;
        a1 = design.a1, a2 = design.a2;
    }

    // Takes one design's coefficients into one lane (0 or 1), keeping the other lane's; the states stay.
    void takeLane (int lane, const BiquadSection& design)
    {
        const auto placed = [lane] (Lanes both, double value) { return lane == 0 ? Lanes (value, both.second()) : Lanes (both.first(), value); };
        b0 = placed (b0, design.b0), b1 = placed (b1, design.b1), b2 = placed (b2, design.b2);
        a1 = placed (a1, design.a1), a2 = placed (a2, design.a2);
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

    // The same sample returning the output times gain, formed beside the output from the scaled
    // coefficient and state (within double rounding of gain y), so the gain adds no step after the
    // filter on the signal's path.
    Lanes filter (Lanes x, Lanes gain)
    {
        const Lanes scaled = (gain * b0) * x + gain * z1;
        filter (x);
        return scaled;
    }
};

} // namespace veksuite
