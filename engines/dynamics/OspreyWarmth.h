#pragma once

#include "Lanes.h"

#include <vector>

// Osprey's warmth stage for both channels: the curve tanh(v k) / k at the half-sample point
// (previous + y) / 2 and at the sample y, each followed by the one-pole smoothing of z with
// coefficient 0.65. The four curve points of a frame are independent, so on a processor with
// AVX2 they go through one evaluation in a register of four doubles (the kernel is chosen once
// at run time).
namespace veksuite
{

// The smoothed output z of this frame, from the previous sample, this sample y and the last z.
Lanes ospreyWarmth (Lanes previous, Lanes y, Lanes z, double k, double inverseK);

// Every version of ospreyWarmth this processor can run, the portable one first (for tests).
using OspreyWarmthKernel = Lanes (*) (Lanes, Lanes, Lanes, double, double);
std::vector<OspreyWarmthKernel> ospreyWarmthKernels();

} // namespace veksuite
