#pragma once

#include <cstddef>

// Turns a bank of oscillators held as unit vectors (cos, sin) by their per-frame steps, writing
// each one's sine (times its gain) as it was before the turn. Runs on the widest vector unit the
// processor has; every unit gives the same values bit for bit (no fused multiply-adds).
namespace veksuite
{

struct RotatingBank
{
    double* cosines;
    double* sines;
    const double* stepCosines;
    const double* stepSines;
    const double* gains;
    float* values;
    std::size_t count;
};

void rotateBank (const RotatingBank& bank);

// Every variant the processor can run, the portable one first (for tests).
using RotateKernel = void (*) (const RotatingBank&);
int rotateKernelCount();
RotateKernel rotateKernel (int index);

} // namespace veksuite
