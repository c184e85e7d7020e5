#pragma once

// Runs a loop body compiled for baseline x86-64 (SSE2), for AVX2 and for AVX-512, and takes the
// widest copy the processor can run. The body is a lambda marked VEK_LANE_BODY (always
// inlined), so that each copy's loops are vectorised for its own unit. Every copy gives the same
// values bit for bit as long as none contracts into fused multiply-adds: a file that runs bodies
// here is compiled with contraction off (engines/instrument/CMakeLists.txt).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_LANE_DISPATCH 1
    #define VEK_LANE_BODY __attribute__ ((always_inline))
#else
    #define VEK_LANE_BODY
#endif

namespace veksuite
{

enum class LaneUnit
{
    baseline,
    avx2,
    avx512
};

// The widest unit of this processor.
LaneUnit widestLaneUnit();

// The unit the lanes run on: the widest, unless a test chooses a narrower one to compare them.
inline LaneUnit laneUnit = widestLaneUnit();

#if VEK_LANE_DISPATCH
template <typename Body>
__attribute__ ((target ("avx2"))) void runForAvx2 (const Body& body)
{
    body();
}

template <typename Body>
__attribute__ ((target ("avx512f,avx512dq"))) void runForAvx512 (const Body& body)
{
    body();
}
#endif

template <typename Body>
void runOnVectorUnit (const Body& body)
{
#if VEK_LANE_DISPATCH
    if (laneUnit == LaneUnit::avx512)
        return runForAvx512 (body);
    if (laneUnit == LaneUnit::avx2)
        return runForAvx2 (body);
#endif
    body();
}

} // namespace veksuite
