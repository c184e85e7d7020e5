#include "AnvilDrive.h"

#include "ColourMath.h"

// One body for every instruction set: the drive stage and the loops over the eight points are
// inlined into each kernel and vectorised there with that kernel's vector width (two points per
// SSE2 register, four per AVX2 register). Every operation rounds on its own (the file is built
// without fused multiply-adds), so every kernel gives the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_ANVIL_DISPATCH 1
    #define VEK_ANVIL_INLINE __attribute__ ((always_inline)) inline
#else
    #define VEK_ANVIL_INLINE inline
#endif

namespace veksuite::colour
{
namespace
{
// tanh(0.08) by the same function as the second stage, so that silence stays exactly silent.
constexpr double secondStageOffset = tanhRationalWithin (0.08);

VEK_ANVIL_INLINE void shapeEight (float (&points)[8], double gain)
{
    // Converted first, so that the curve's loop runs on doubles alone at the full vector width.
    double lanes[8];
    for (int i = 0; i < 8; ++i)
        lanes[i] = gain * static_cast<double> (points[i]);
    for (double& lane : lanes)
    {
        // The inner curve bounds the later stages' arguments: 2 tanh + 0.08 and 1.5 (tanh - 0.08)
        // stay within +-2.1.
        const double second = tanhRationalWithin (2.0 * tanhRational (lane) + 0.08) - secondStageOffset;
        lane = 0.55 * tanhRationalWithin (1.5 * second);
    }
    for (int i = 0; i < 8; ++i)
        points[i] = static_cast<float> (lanes[i]);
}

VEK_ANVIL_INLINE void drive (DriveStage& stage, float (&x)[2], double gain)
{
    stage.processPoints (x, [gain] (float (&points)[8]) { shapeEight (points, gain); });
}

void drivePlain (DriveStage& stage, float (&x)[2], double gain)
{
    drive (stage, x, gain);
}

#if VEK_ANVIL_DISPATCH
__attribute__ ((target ("avx2"))) void driveAvx2 (DriveStage& stage, float (&x)[2], double gain)
{
    drive (stage, x, gain);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#endif

AnvilDriveKernel pickKernel()
{
#if VEK_ANVIL_DISPATCH
    if (hasAvx2())
        return driveAvx2;
#endif
    return drivePlain;
}

const AnvilDriveKernel kernel = pickKernel();
} // namespace

void driveAnvil (DriveStage& stage, float (&x)[2], double gain)
{
    kernel (stage, x, gain);
}

std::vector<AnvilDriveKernel> anvilDriveKernels()
{
    std::vector<AnvilDriveKernel> kernels { drivePlain };
#if VEK_ANVIL_DISPATCH
    if (hasAvx2())
        kernels.push_back (driveAvx2);
#endif
    return kernels;
}

} // namespace veksuite::colour
