#include "CycleSine.h"
#include "PowerOfTwo.h"
#include "ProductSteps.h"
#include "TimeFrame.h"
#include "engines/dynamics/Lanes.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

// Carousel: a cascade of 2 to 12 first-order all-passes per channel whose common break frequency
// the LFO sweeps (the right channel's sweep shifted by the Stereo phase), with feedback of the
// cascade output. The notches appear when Mix blends the wet with the dry.
namespace veksuite
{

namespace
{
constexpr double lowestBreakHz = 20.0;

inline double limit (double x, double low, double high)
{
    return std::min (high, std::max (low, x));
}

// The all-pass coefficient for the LFO's sine, for one channel (a double) or both (lanes): the
// break frequency f = 2^(3 depth sine) x centre, held in [20 Hz, 0.4 fs]; with V = tan (pi f / fs),
// a = (1 - V) / (1 + V) is tan (pi / 4 - pi f / fs): the tangent of 1/8 cycle less half the break
// frequency's cycles per sample.
template <typename T>
T allPassCoefficient (T sine, float depth, float centre, double sampleRate)
{
    const T f = limit (exp2Small (sine * (3.0 * depth)) * T (centre), lowestBreakHz, 0.4 * sampleRate);
    return tanEighthCycles (T (0.125) - f / T (2.0 * sampleRate));
}
} // namespace

inline StereoPair TimeEngine::carousel (StereoPair x, const float* p)
{
    const float depth = p[2], feedback = p[3], centre = p[4], spread = p[5];
    if (parametersChanged)
    {
        offsetTurn = { std::cos (timePi * spread / 180.0), std::sin (timePi * spread / 180.0) };
        phaserStagesInUse = nearestCount (p[0]); // 2 to 12
    }
    const auto lfo = turnLfo (p[1]);
    // The right channel's sine by angle addition.
    const double sine[2] = { lfo.sin, lfo.sin * offsetTurn.cos + lfo.cos * offsetTurn.sin };

    // The cascade: out = z - a in; z = in + a out, flushed below 1e-25, stage by stage. With SSE2
    // both channels' coefficients come out of one pair of double lanes, and both cascades run in
    // the low two lanes of one float register (the flush keeps a NaN, as flushTiny does).
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 coefficient = _mm_cvtpd_ps (allPassCoefficient (Lanes (sine[0], sine[1]), depth, centre, sampleRate).v);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)), tiny = _mm_set1_ps (1e-25f);
    const auto flushed = [&] (__m128 v) { return _mm_and_ps (v, _mm_cmpnlt_ps (_mm_and_ps (v, magnitude), tiny)); };
    auto* fedBack = reinterpret_cast<__m64*> (phaserOutputs.data());
    __m128 lanes = _mm_add_ps (_mm_setr_ps (x.left, x.right, 0.0f, 0.0f), _mm_mul_ps (_mm_set1_ps (feedback), _mm_loadl_pi (_mm_setzero_ps(), fedBack)));
    for (int i = 0; i < phaserStagesInUse; ++i)
    {
        auto* z = reinterpret_cast<__m64*> (phaserStates[(std::size_t) i].data());
        const __m128 out = _mm_sub_ps (_mm_loadl_pi (_mm_setzero_ps(), z), _mm_mul_ps (coefficient, lanes));
        _mm_storel_pi (z, flushed (_mm_add_ps (lanes, _mm_mul_ps (coefficient, out))));
        lanes = out;
    }
    _mm_storel_pi (fedBack, flushed (lanes));
    float signal[4];
    _mm_storeu_ps (signal, lanes);
#else
    const float input[2] = { x.left, x.right };
    float signal[2];
    for (int c = 0; c < 2; ++c)
    {
        const float a = static_cast<float> (allPassCoefficient (sine[c], depth, centre, sampleRate));
        signal[c] = input[c] + feedback * phaserOutputs[(std::size_t) c];
        for (int i = 0; i < phaserStagesInUse; ++i)
        {
            float& z = phaserStates[(std::size_t) i][(std::size_t) c];
            const float out = z - a * signal[c];
            z = flushTiny (signal[c] + a * out);
            signal[c] = out;
        }
        phaserOutputs[(std::size_t) c] = flushTiny (signal[c]);
    }
#endif
    return { signal[0], signal[1] };
}

template void TimeEngine::frame<&TimeEngine::carousel> (float&, float&, const float*);

} // namespace veksuite
