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
    // A multiply by the reciprocal, formed beside the sweep, keeps the division off its chain.
    return tanEighthCycles (T (0.125) - f * T (0.5 / sampleRate));
}
} // namespace

// Inlined into its frame (the compiler would otherwise call it, at the cost of saving and restoring
// registers every frame).
#if defined(__GNUC__) || defined(__clang__)
__attribute__ ((always_inline))
#endif
inline StereoPair TimeEngine::carousel (StereoPair x, const float* p)
{
    const float depth = p[2], feedback = p[3], centre = p[4], spread = p[5];
    if (parametersChanged)
    {
        offsetTurn = { std::cos (timePi * spread / 180.0), std::sin (timePi * spread / 180.0) };
        phaserStagesInUse = nearestCount (p[0]); // 2 to 12
    }
    // Both channels' sines (the right one's by angle addition) and their all-pass coefficients,
    // in one pair of double lanes where SSE2 is there.
    const auto sinesFor = [this] (PhaseRotor::Quadrature lfo) {
        return std::array<double, 2> { lfo.sin, lfo.sin * offsetTurn.cos + lfo.cos * offsetTurn.sin };
    };
    const auto coefficientsFor = [&] (const std::array<double, 2>& sine) {
        std::array<float, 2> a;
#if defined(__SSE2__) || defined(_M_X64)
        _mm_storel_pi (reinterpret_cast<__m64*> (a.data()), _mm_cvtpd_ps (allPassCoefficient (Lanes (sine[0], sine[1]), depth, centre, sampleRate).v));
#else
        for (int c = 0; c < 2; ++c)
            a[(std::size_t) c] = static_cast<float> (allPassCoefficient (sine[(std::size_t) c], depth, centre, sampleRate));
#endif
        return a;
    };

    // The coefficients take a long chain of dependent steps. With the knobs still, the previous
    // frame has worked them out for the sines the LFO's rotor was about to give, beside its own
    // cascade; they are used when these are the very sines (and no knob moved), and worked out
    // now otherwise (on a frame whose knobs moved, or whose rotor set its value afresh).
    const auto sine = sinesFor (turnLfo (p[1]));
    const auto coefficients = ! parametersChanged && sine == phaserNextSines ? phaserNextCoefficients : coefficientsFor (sine);
    const int stages = phaserStagesInUse;

    // The cascade: out = z - a in; z = in + a out, flushed below 1e-25, stage by stage. Stages
    // run in pairs, so that the signal's chain of dependent steps holds one multiply and one add
    // per pair instead of per stage: the pair's output z2 - a out1 = (z2 - a z1) + a^2 in is formed
    // from its input in one step (z2 - a z1 comes from the states alone), and the first stage's
    // output, needed only for the states, beside it. An odd last stage runs alone.
#if defined(__SSE2__) || defined(_M_X64)
    // A pair of stages of both channels fills one float register: first stage left and right, then
    // second stage left and right, as the states lie in memory (the flush keeps a NaN, as
    // flushTiny does).
    const __m128 zero = _mm_setzero_ps(), signBit = _mm_set1_ps (-0.0f);
    const __m128 a = _mm_loadl_pi (zero, reinterpret_cast<const __m64*> (coefficients.data()));
    const __m128 both = _mm_movelh_ps (a, a), secondOnly = _mm_movelh_ps (zero, a);
    const __m128 inputWeights = _mm_movelh_ps (_mm_xor_ps (a, signBit), _mm_mul_ps (a, a)); // -a, then a^2
    const __m128 tiny = _mm_set1_ps (1e-25f);
    const auto flushed = [&] (__m128 v) { return _mm_and_ps (v, _mm_cmpnlt_ps (_mm_andnot_ps (signBit, v), tiny)); };
    auto* fedBack = reinterpret_cast<__m64*> (phaserOutputs.data());
    const __m128 input = _mm_add_ps (_mm_setr_ps (x.left, x.right, 0.0f, 0.0f), _mm_mul_ps (_mm_set1_ps (feedback), _mm_loadl_pi (zero, fedBack)));
    __m128 in = _mm_movelh_ps (input, input); // the stage input of both channels, twice
    int i = 0;
    for (; i + 1 < stages; i += 2)
    {
        float* z = phaserStates[(std::size_t) i].data();
        const __m128 states = _mm_loadu_ps (z);
        // z1 - a in and (z2 - a z1) + a^2 in: the two stages' outputs.
        const __m128 withoutInput = _mm_sub_ps (states, _mm_mul_ps (secondOnly, _mm_movelh_ps (zero, states)));
        const __m128 outs = _mm_add_ps (withoutInput, _mm_mul_ps (inputWeights, in));
        _mm_storeu_ps (z, flushed (_mm_add_ps (_mm_movelh_ps (in, outs), _mm_mul_ps (both, outs))));
        in = _mm_movehl_ps (outs, outs);
    }
    if (i < stages)
    {
        auto* z = reinterpret_cast<__m64*> (phaserStates[(std::size_t) i].data());
        const __m128 out = _mm_sub_ps (_mm_loadl_pi (zero, z), _mm_mul_ps (a, in));
        _mm_storel_pi (z, flushed (_mm_add_ps (in, _mm_mul_ps (a, out))));
        in = out;
    }
    _mm_storel_pi (fedBack, flushed (in));
    float signal[4];
    _mm_storeu_ps (signal, in);
#else
    float signal[2];
    for (int c = 0; c < 2; ++c)
    {
        const float a = coefficients[(std::size_t) c];
        const float aSquared = a * a;
        const auto z = [this, c] (int stage) -> float& { return phaserStates[(std::size_t) stage][(std::size_t) c]; };
        float in = (c == 0 ? x.left : x.right) + feedback * phaserOutputs[(std::size_t) c];
        int i = 0;
        for (; i + 1 < stages; i += 2)
        {
            const float out2 = (z (i + 1) - a * z (i)) + aSquared * in;
            const float out1 = z (i) - a * in;
            z (i) = flushTiny (in + a * out1);
            z (i + 1) = flushTiny (out1 + a * out2);
            in = out2;
        }
        if (i < stages)
        {
            const float out = z (i) - a * in;
            z (i) = flushTiny (in + a * out);
            in = out;
        }
        phaserOutputs[(std::size_t) c] = flushTiny (in);
        signal[c] = in;
    }
#endif

    if (! parametersChanged)
    {
        phaserNextSines = sinesFor (lfoRotor.ahead());
        phaserNextCoefficients = coefficientsFor (phaserNextSines);
    }
    return { signal[0], signal[1] };
}

template void TimeEngine::frame<&TimeEngine::carousel> (float&, float&, const float*);

} // namespace veksuite
