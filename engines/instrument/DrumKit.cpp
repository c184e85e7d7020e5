#include "DrumKit.h"
#include "Oscillators.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_DRUM_DISPATCH 1
#endif

namespace veksuite
{
namespace
{
// The one body of every variant; each variant's compiler settings decide the vector width.
// Increments stay below a turn, so a phase wraps by subtracting one turn, as its floor would.
#if VEK_DRUM_DISPATCH
__attribute__ ((always_inline))
#endif
inline void advance (DrumKit& kit)
{
    double* __restrict phases = kit.phases;
    double* __restrict sines = kit.sines;
    const double* __restrict increments = kit.increments;
    for (int i = 0; i < kit.oscillatorCount; ++i)
    {
        const double phase = phases[i] + increments[i];
        phases[i] = phase - (phase >= 1.0 ? 1.0 : 0.0);
        sines[i] = sineOf (phases[i]);
    }

    double* __restrict values = kit.decayValues;
    const double* __restrict factors = kit.decayFactors;
    for (int i = 0; i < DrumKit::decayCount; ++i)
    {
        const double value = values[i] * factors[i];
        values[i] = value < 1e-200 ? 0.0 : value; // long gone: never let it turn denormal
    }
}

void advancePlain (DrumKit& kit)
{
    advance (kit);
}

#if VEK_DRUM_DISPATCH
__attribute__ ((target ("avx2"))) void advanceAvx2 (DrumKit& kit)
{
    advance (kit);
}

DrumKitKernel wideKernel()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? advanceAvx2 : nullptr;
}
#else
DrumKitKernel wideKernel()
{
    return nullptr;
}
#endif

const DrumKitKernel wide = wideKernel(); // the AVX2 variant where the processor has it
} // namespace

void advanceDrumKit (DrumKit& kit)
{
    (wide != nullptr ? wide : advancePlain) (kit);
}

int drumKitKernelCount()
{
    return wide != nullptr ? 2 : 1;
}

DrumKitKernel drumKitKernel (int index)
{
    return index == 0 ? advancePlain : index == 1 ? wide : nullptr;
}

} // namespace veksuite
