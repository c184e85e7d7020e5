/*
 * Runs a bank through one loop body that is compiled twice on x86-64 with GCC or Clang, once
 * plainly and once for AVX2. The AVX2 variant is picked once, at static initialisation, when the
 * processor reports it. Elsewhere only the plain variant exists.
 */
#include "WheelRotation.h"
#include "Oscillators.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_ROTATE_DISPATCH 1
#endif

namespace veksuite
{
namespace
{
// The one body of every variant; each variant's compiler settings decide the vector width.
#if VEK_ROTATE_DISPATCH
__attribute__ ((always_inline))
#endif
inline void rotate (const RotatingBank& bank)
{
    // __restrict lets the loop vectorise, so the bank's written arrays must not overlap each other
    // or the step and gain arrays.
    double* __restrict cosines = bank.cosines;
    double* __restrict sines = bank.sines;
    float* __restrict values = bank.values;
    for (std::size_t j = 0; j < bank.count; ++j)
    {
        // The sine is read before the turn, so values holds each oscillator as it stood at the
        // start of this frame.
        values[j] = static_cast<float> (sines[j] * bank.gains[j]);
        turn (cosines[j], sines[j], bank.stepCosines[j], bank.stepSines[j]);
    }
}

void rotatePlain (const RotatingBank& bank)
{
    rotate (bank);
}

#if VEK_ROTATE_DISPATCH
__attribute__ ((target ("avx2"))) void rotateAvx2 (const RotatingBank& bank)
{
    rotate (bank);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#else
bool hasAvx2()
{
    return false;
}
#endif

// Worked out once when the library loads; rotateBank and the kernel queries only read this flag.
const bool avx2 = hasAvx2();
} // namespace

void rotateBank (const RotatingBank& bank)
{
#if VEK_ROTATE_DISPATCH
    if (avx2)
        return rotateAvx2 (bank);
#endif
    rotatePlain (bank);
}

int rotateKernelCount()
{
    return avx2 ? 2 : 1;
}

// Index 0 is always the plain kernel, and index 1 is the AVX2 one only when the processor has it.
// Any other index gives nullptr.
RotateKernel rotateKernel (int index)
{
#if VEK_ROTATE_DISPATCH
    if (index == 1 && avx2)
        return rotateAvx2;
#endif
    return index == 0 ? rotatePlain : nullptr;
}

} // namespace veksuite
