#include "OspreyWarmth.h"
#include "PreciseTanh.h"

// The portable kernel evaluates the curve in two pairs of SSE2 lanes, the AVX2 and AVX-512
// kernels in one register of four. All run the same table tanh and every operation rounds on its
// own (the file is built without fused multiply-adds), so they give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_OSPREY_DISPATCH 1
#endif

namespace veksuite
{
namespace
{
constexpr double warmthSmoothing = 0.65;

// The curve's arguments of both channels at the half-sample point and at the sample:
// ((previous + y) 0.5) k is (previous + y) (0.5 k), exactly.
struct CurvePoints
{
    Lanes half, whole;
};

VEK_LANES_INLINE CurvePoints curveArguments (Lanes previous, Lanes y, double k)
{
    return { (previous + y) * (0.5 * k), y * k };
}

// The two smoothing steps z + (m - z) a, then + (s - z) a, written out as one sum:
// z (1 - a)^2 + m a (1 - a) + s a. The curve values tanh(v k) arrive undivided, since the weights
// of m and s take the 1 / k, and the part of z is ready before the curve: after the tanh the
// frame waits only for two multiplications and two additions.
struct SmoothingWeights
{
    double ofZ, ofHalf, ofWhole;
};

VEK_LANES_INLINE SmoothingWeights smoothingWeights (double inverseK)
{
    constexpr double a = warmthSmoothing;
    return { (1.0 - a) * (1.0 - a), a * (1.0 - a) * inverseK, a * inverseK };
}

VEK_LANES_INLINE Lanes smoothed (Lanes z, Lanes weightedHalf, Lanes weightedWhole, const SmoothingWeights& w)
{
    return z * w.ofZ + (weightedHalf + weightedWhole);
}

Lanes warmthPlain (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    const CurvePoints at = curveArguments (previous, y, k);
    const SmoothingWeights w = smoothingWeights (inverseK);
    return smoothed (z, preciseTanh (at.half) * w.ofHalf, preciseTanh (at.whole) * w.ofWhole, w);
}

#if VEK_OSPREY_DISPATCH
// Four doubles in one vector of the compiler's own, with what the table tanh needs. Its
// operations compile to one instruction each inside the AVX2 and AVX-512 kernels.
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

VEK_LANES_INLINE Quad limit (Quad x, double low, double high)
{
    const Quad::Raw atLeastLow = x.v > low ? x.v : low; // a NaN lane becomes low
    return Quad (atLeastLow < high ? atLeastLow : high);
}

VEK_LANES_INLINE Quad tanhAtPoints (Quad rounded)
{
    const Quad::Bits entries = (Quad::Bits) rounded.v & detail::TanhPointTable::indexMask;
    const double* table = detail::tanhPointTable.tanhAt;
    return Quad (Quad::Raw { table[entries[0]], table[entries[1]], table[entries[2]], table[entries[3]] });
}

VEK_LANES_INLINE Lanes warmthInQuad (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    // The arguments' two factors packed apart, so that one multiplication forms all four.
    const Lanes sum = previous + y;
    const Quad points = Quad (Quad::Raw { sum.v[0], sum.v[1], y.v[0], y.v[1] }) * (Quad (k) * Quad (Quad::Raw { 0.5, 0.5, 1.0, 1.0 }));
    const SmoothingWeights w = smoothingWeights (inverseK);
    const Quad curve = detail::preciseTanhBody (points) * Quad (Quad::Raw { w.ofHalf, w.ofHalf, w.ofWhole, w.ofWhole });
    return smoothed (z, Lanes (curve.v[0], curve.v[1]), Lanes (curve.v[2], curve.v[3]), w);
}

__attribute__ ((target ("avx2"))) Lanes warmthAvx2 (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    return warmthInQuad (previous, y, z, k, inverseK);
}

// The same four lanes with AVX-512's encoding, whose operations take their constants straight
// from memory.
__attribute__ ((target ("avx512f,avx512vl"))) Lanes warmthAvx512 (Lanes previous, Lanes y, Lanes z, double k, double inverseK)
{
    return warmthInQuad (previous, y, z, k, inverseK);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

bool hasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
}
#endif

OspreyWarmthKernel pickKernel()
{
#if VEK_OSPREY_DISPATCH
    if (hasAvx512())
        return warmthAvx512;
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
    if (hasAvx512())
        kernels.push_back (warmthAvx512);
#endif
    return kernels;
}

} // namespace veksuite
