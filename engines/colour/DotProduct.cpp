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
__attribute__ ((target ("avx"))) inline double laneSum (__m256d v)
{
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// Four taps of each channel into one partial sum per channel.
__attribute__ ((target ("avx2,fma"), always_inline)) inline void accumulate (const double* taps, const float* a, const float* b, __m256d& accA, __m256d& accB)
{
    const __m256d t = _mm256_loadu_pd (taps);
    accA = _mm256_fmadd_pd (t, _mm256_cvtps_pd (_mm_loadu_ps (a)), accA);
    accB = _mm256_fmadd_pd (t, _mm256_cvtps_pd (_mm_loadu_ps (b)), accB);
}

// Four partial sums per channel, so that each chain of dependent additions is a quarter as long:
// at the default 256 taps the sums, not the multiplications, set the pace. The partial sums are
// named by constant indices only (also in the tail), so they stay in registers.
__attribute__ ((target ("avx2,fma"))) void dotProductPairAvx2 (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    __m256d accA[4], accB[4];
    for (int i = 0; i < 4; ++i)
        accA[i] = accB[i] = _mm256_setzero_pd();
    int m = 0;
    for (; m + 16 <= n; m += 16)
        for (int i = 0; i < 4; ++i)
            accumulate (taps + m + 4 * i, a + m + 4 * i, b + m + 4 * i, accA[i], accB[i]);
    if (m < n) // the last 8
    {
        accumulate (taps + m, a + m, b + m, accA[0], accB[0]);
        accumulate (taps + m + 4, a + m + 4, b + m + 4, accA[1], accB[1]);
    }
    sumA = laneSum (_mm256_add_pd (_mm256_add_pd (accA[0], accA[1]), _mm256_add_pd (accA[2], accA[3])));
    sumB = laneSum (_mm256_add_pd (_mm256_add_pd (accB[0], accB[1]), _mm256_add_pd (accB[2], accB[3])));
}

// Eight taps of each channel into one partial sum per channel.
__attribute__ ((target ("avx512f"), always_inline)) inline void accumulate (const double* taps, const float* a, const float* b, __m512d& accA, __m512d& accB)
{
    const __m512d t = _mm512_loadu_pd (taps);
    accA = _mm512_fmadd_pd (t, _mm512_cvtps_pd (_mm256_loadu_ps (a)), accA);
    accB = _mm512_fmadd_pd (t, _mm512_cvtps_pd (_mm256_loadu_ps (b)), accB);
}

__attribute__ ((target ("avx512f"))) void dotProductPairAvx512 (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB)
{
    __m512d accA[4], accB[4];
    for (int i = 0; i < 4; ++i)
        accA[i] = accB[i] = _mm512_setzero_pd();
    int m = 0;
    for (; m + 32 <= n; m += 32)
        for (int i = 0; i < 4; ++i)
            accumulate (taps + m + 8 * i, a + m + 8 * i, b + m + 8 * i, accA[i], accB[i]);
    // The last 8, 16 or 24.
    if (m < n)
        accumulate (taps + m, a + m, b + m, accA[0], accB[0]);
    if (m + 8 < n)
        accumulate (taps + m + 8, a + m + 8, b + m + 8, accA[1], accB[1]);
    if (m + 16 < n)
        accumulate (taps + m + 16, a + m + 16, b + m + 16, accA[2], accB[2]);
    const __m512d totalA = _mm512_add_pd (_mm512_add_pd (accA[0], accA[1]), _mm512_add_pd (accA[2], accA[3]));
    const __m512d totalB = _mm512_add_pd (_mm512_add_pd (accB[0], accB[1]), _mm512_add_pd (accB[2], accB[3]));
    sumA = laneSum (_mm256_add_pd (_mm512_castpd512_pd256 (totalA), _mm512_extractf64x4_pd (totalA, 1)));
    sumB = laneSum (_mm256_add_pd (_mm512_castpd512_pd256 (totalB), _mm512_extractf64x4_pd (totalB, 1)));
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
