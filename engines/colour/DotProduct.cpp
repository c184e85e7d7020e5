#include "CabinetConvolver.h"

// The cabinet's double-precision dot products, compiled for three instruction sets and picked
// once at run time: AVX-512, AVX2 with FMA, and portable C++. Each float product is exact in
// double precision, so a fused multiply-add rounds exactly as a multiply followed by an add; the
// vector versions only sum in a different order (several partial sums).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define VEK_X86_DISPATCH 1
    #include <immintrin.h>
    // GCC 12's AVX-512 conversion intrinsics start from a deliberately undefined vector, which its
    // own -Wuninitialized reports inside the header.
    #pragma GCC diagnostic ignored "-Wuninitialized"
    #if ! defined(__clang__)
        #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    #endif
#endif

namespace veksuite
{
namespace
{
using PairKernel = DotProductPairKernel;

void dotProductPairPlain (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    double accA = 0.0, accB = 0.0;
    for (int m = 0; m < n; ++m)
    {
        accA += taps[m] * static_cast<double> (a[m]);
        accB += taps[m] * static_cast<double> (b[m]);
    }
    sumA = accA;
    sumB = accB;
}

#if VEK_X86_DISPATCH
__attribute__ ((target ("avx2,fma"))) double horizontalSum (__m256d v)
{
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

__attribute__ ((target ("avx2,fma"))) void dotProductPairAvx2 (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    __m256d accA0 = _mm256_setzero_pd(), accA1 = _mm256_setzero_pd(), accB0 = _mm256_setzero_pd(), accB1 = _mm256_setzero_pd();
    for (int m = 0; m < n; m += 8)
    {
        const __m256d t0 = _mm256_loadu_pd (taps + m), t1 = _mm256_loadu_pd (taps + m + 4);
        accA0 = _mm256_fmadd_pd (t0, _mm256_cvtps_pd (_mm_loadu_ps (a + m)), accA0);
        accA1 = _mm256_fmadd_pd (t1, _mm256_cvtps_pd (_mm_loadu_ps (a + m + 4)), accA1);
        accB0 = _mm256_fmadd_pd (t0, _mm256_cvtps_pd (_mm_loadu_ps (b + m)), accB0);
        accB1 = _mm256_fmadd_pd (t1, _mm256_cvtps_pd (_mm_loadu_ps (b + m + 4)), accB1);
    }
    sumA = horizontalSum (_mm256_add_pd (accA0, accA1));
    sumB = horizontalSum (_mm256_add_pd (accB0, accB1));
}

__attribute__ ((target ("avx512f"))) void dotProductPairAvx512 (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    __m512d accA0 = _mm512_setzero_pd(), accA1 = _mm512_setzero_pd(), accB0 = _mm512_setzero_pd(), accB1 = _mm512_setzero_pd();
    int m = 0;
    for (; m + 16 <= n; m += 16)
    {
        const __m512d t0 = _mm512_loadu_pd (taps + m), t1 = _mm512_loadu_pd (taps + m + 8);
        accA0 = _mm512_fmadd_pd (t0, _mm512_cvtps_pd (_mm256_loadu_ps (a + m)), accA0);
        accA1 = _mm512_fmadd_pd (t1, _mm512_cvtps_pd (_mm256_loadu_ps (a + m + 8)), accA1);
        accB0 = _mm512_fmadd_pd (t0, _mm512_cvtps_pd (_mm256_loadu_ps (b + m)), accB0);
        accB1 = _mm512_fmadd_pd (t1, _mm512_cvtps_pd (_mm256_loadu_ps (b + m + 8)), accB1);
    }
    if (m < n) // the last 8
    {
        const __m512d t = _mm512_loadu_pd (taps + m);
        accA0 = _mm512_fmadd_pd (t, _mm512_cvtps_pd (_mm256_loadu_ps (a + m)), accA0);
        accB0 = _mm512_fmadd_pd (t, _mm512_cvtps_pd (_mm256_loadu_ps (b + m)), accB0);
    }
    sumA = _mm512_reduce_add_pd (_mm512_add_pd (accA0, accA1));
    sumB = _mm512_reduce_add_pd (_mm512_add_pd (accB0, accB1));
}
#endif

PairKernel pickKernel()
{
#if VEK_X86_DISPATCH
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f"))
        return dotProductPairAvx512;
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return dotProductPairAvx2;
#endif
    return dotProductPairPlain;
}

const PairKernel kernel = pickKernel();
} // namespace

std::vector<DotProductPairKernel> dotProductPairKernels()
{
    std::vector<DotProductPairKernel> kernels { dotProductPairPlain };
#if VEK_X86_DISPATCH
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        kernels.push_back (dotProductPairAvx2);
    if (__builtin_cpu_supports ("avx512f"))
        kernels.push_back (dotProductPairAvx512);
#endif
    return kernels;
}

void dotProductPair (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    kernel (taps, a, b, n, sumA, sumB);
}

} // namespace veksuite
