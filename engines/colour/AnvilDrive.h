#pragma once

#include "DriveStage.h"

#include <vector>

// Anvil's drive stage: the four-times oversampled drive with the curve
// 0.55 tanh(1.5 (tanh(2 tanh(g u) + 0.08) - tanh(0.08))), g = 0.4 G. The three nested curves are a
// chain of dependent steps per point, so the eight points of a frame (four per channel) run side
// by side in double-precision vector lanes, on the widest vector unit the processor offers
// (chosen once at run time).
namespace veksuite::colour
{

// Replaces x (left, right) with the stage's output, as DriveStage::process with that curve.
void driveAnvil (DriveStage& stage, float (&x)[2], double gain);

// Every version of driveAnvil this processor can run, the portable one first (for tests).
using AnvilDriveKernel = void (*) (DriveStage&, float (&)[2], double);
std::vector<AnvilDriveKernel> anvilDriveKernels();

} // namespace veksuite::colour
