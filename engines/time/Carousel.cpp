#include "CycleSine.h"
#include "PowerOfTwo.h"
#include "ProductSteps.h"
#include "TimeFrame.h"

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
} // namespace

inline StereoPair TimeEngine::carousel (StereoPair x, const float* p)
{
    const float depth = p[2], feedback = p[3], centre = p[4], spread = p[5];
    if (parametersChanged)
        offsetTurn = { std::cos (timePi * spread / 180.0), std::sin (timePi * spread / 180.0) };
    const auto lfo = turnLfo (p[1]);
    const int stages = nearestCount (p[0]); // 2 to 12

    // Both channels side by side, so that each step runs on the pair in vector lanes. The right
    // channel's sine by angle addition. With V = tan (pi f / fs), a = (1 - V) / (1 + V) is
    // tan (pi / 4 - pi f / fs): the tangent of 1/8 cycle less half the break frequency's cycles per sample.
    const double sine[2] = { lfo.sin, lfo.sin * offsetTurn.cos + lfo.cos * offsetTurn.sin };
    const float input[2] = { x.left, x.right };
    float a[2], signal[2];
    for (int c = 0; c < 2; ++c)
    {
        const double f = std::max (lowestBreakHz, exp2Small (3.0 * depth * sine[c]) * centre);
        const double half = std::min (0.4 * sampleRate, f) / (2.0 * sampleRate);
        a[c] = static_cast<float> (tanEighthCycles (0.125 - half));
        signal[c] = input[c] + feedback * phaserOutputs[(std::size_t) c];
    }

    // The cascade: out = z - a in; z = in + a out, flushed below 1e-25, stage by stage. With SSE2
    // both channels run in the low two lanes of one register (the flush keeps a NaN, as flushTiny does).
#if defined(__SSE2__) || defined(_M_X64)
    const __m128 coefficient = _mm_setr_ps (a[0], a[1], 0.0f, 0.0f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)), tiny = _mm_set1_ps (1e-25f);
    __m128 lanes = _mm_setr_ps (signal[0], signal[1], 0.0f, 0.0f);
    for (int i = 0; i < stages; ++i)
    {
        auto* z = reinterpret_cast<__m64*> (phaserStates[(std::size_t) i].data());
        const __m128 out = _mm_sub_ps (_mm_loadl_pi (_mm_setzero_ps(), z), _mm_mul_ps (coefficient, lanes));
        const __m128 next = _mm_add_ps (lanes, _mm_mul_ps (coefficient, out));
        _mm_storel_pi (z, _mm_and_ps (next, _mm_cmpnlt_ps (_mm_and_ps (next, magnitude), tiny)));
        lanes = out;
    }
    _mm_storel_pi (reinterpret_cast<__m64*> (signal), lanes);
#else
    for (int i = 0; i < stages; ++i)
        for (int c = 0; c < 2; ++c)
        {
            float& z = phaserStates[(std::size_t) i][(std::size_t) c];
            const float out = z - a[c] * signal[c];
            z = flushTiny (signal[c] + a[c] * out);
            signal[c] = out;
        }
#endif
    for (int c = 0; c < 2; ++c)
        phaserOutputs[(std::size_t) c] = flushTiny (signal[c]);
    return { signal[0], signal[1] };
}

template void TimeEngine::frame<&TimeEngine::carousel> (float&, float&, const float*);

} // namespace veksuite
