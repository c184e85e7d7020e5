/*
 * Reports the widest vector unit this processor runs, using the compiler's CPU feature builtins;
 * without lane dispatch it is always baseline.
 */
#include "VectorUnit.h"

namespace veksuite
{

LaneUnit widestLaneUnit()
{
#if VEK_LANE_DISPATCH
    __builtin_cpu_init();
    // Both feature sets are required because runForAvx512 is compiled for both.
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq"))
        return LaneUnit::avx512;
    if (__builtin_cpu_supports ("avx2"))
        return LaneUnit::avx2;
#endif
    return LaneUnit::baseline;
}

} // namespace veksuite
