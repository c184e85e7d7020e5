#include "OspreyWarmth.h"

// The portable kernel evaluates the curve in two pairs of SSE2 lanes, the AVX2 kernel in one
// register of four. Both run the same tanh body and every operation rounds on its own (the file is
// built without fused multiply-adds), so they give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_OSPREY_DISPATCH 1
    #include <immintrin.h>
#endif

namespace veksuite
{
namespace
{
constexpr double warmthSmoothing = 0.65;

// The two curve arguments of both channels: the half-sample point and the sample, times k.
struct CurvePoints
{
    Lanes half, whole;
};

VEK_LANES_INLINE CurvePoints curveArguments (Lanes previous, Lanes y, Lanes k)
{
    return { ((previous + y) * 0.5) * k, y * k };
}

// The curve values (already divided by k) smoothed into z, the half-sample point first.
VEK_LANES_INLINE Lanes smoothed (Lanes z, CurvePoints curve)
{
    z = z + (curve.half - z) * warmthSmoothing;
    return z + (curve.whole - z) * warmthSmoothing;
}

Lanes warmthPlain (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    const CurvePoints at = curveArguments (previous, y, k);
    return smoothed (z, { tanh (at.half) * inverseK, tanh (at.whole) * inverseK });
}

#if VEK_OSPREY_DISPATCH
// Four doubles in one vector of the compiler's own, with what tanh's body needs. Its operations
// compile to one AVX2 instruction each inside the AVX2 kernel.
struct Quad
{
    using Raw = double __attribute__ ((vector_size (32)));
    using Bits = long long __attribute__ ((vector_size (32)));
    Raw v;

    VEK_LANES_INLINE Quad (double all) : v (Raw { all, all, all, all }) {}
    VEK_LANES_INLINE explicit Quad (Raw raw) : v (raw) {}
};

VEK_LANES_INLINE Quad operator+ (Quad a, Quad b) { return Quad (a.v + b.v); }
VEK_LANES_INLINE Quad operator- (Quad a, Quad b) { return Quad (a.v - b.v); }
VEK_LANES_INLINE Quad operator* (Quad a, Quad b) { return Quad (a.v * b.v); }
VEK_LANES_INLINE Quad operator/ (Quad a, Quad b) { return Quad (a.v / b.v); }

// As Lanes' limit: a NaN lane becomes low.
VEK_LANES_INLINE Quad limit (Quad a, double low, double high)
{
    const Quad::Raw lows = Quad (low).v, highs = Quad (high).v;
    const Quad::Raw raised = a.v > lows ? a.v : lows;
    return Quad (raised < highs ? raised : highs);
}

VEK_LANES_INLINE Quad powerOfTwoFromRounded (Quad rounded)
{
    return Quad ((Quad::Raw) (((Quad::Bits) rounded.v + 1023) << 52));
}

__attribute__ ((target ("avx2"))) Lanes warmthAvx2 (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    const CurvePoints at = curveArguments (previous, y, k);
    const Quad curve = detail::tanhBody (Quad (_mm256_set_m128d (at.whole.v, at.half.v))) * inverseK;
    return smoothed (z, { Lanes (_mm256_castpd256_pd128 (curve.v)), Lanes (_mm256_extractf128_pd (curve.v, 1)) });
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
#endif

OspreyWarmthKernel pickKernel()
{
#if VEK_OSPREY_DISPATCH
    if (hasAvx2())
        return warmthAvx2;
#endif
    return warmthPlain;
}

const OspreyWarmthKernel kernel = pickKernel();
} // namespace

Lanes ospreyWarmth (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    return kernel (previous, y, z, k, inverseK);
}

std::vector<OspreyWarmthKernel> ospreyWarmthKernels()
{
    std::vector<OspreyWarmthKernel> kernels { warmthPlain };
#if VEK_OSPREY_DISPATCH
    if (hasAvx2())
        kernels.push_back (warmthAvx2);
#endif
    return kernels;
}

} // namespace veksuite
