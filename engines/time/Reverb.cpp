#include "TimeFrame.h"

#include <cmath>

// The front and back end every reverb shares: settings from the product's rows (or fixed values),
// the damping coefficient, the 0.19 Hz LFO, the pre-delay read from the raw-input lines, the
// network, the raw-input write, and the width step (Mix follows in process()).
namespace veksuite
{

namespace
{
constexpr int fixed = -1;

// Row index of each setting for one reverb, or `fixed` where the product has no such row.
struct ReverbRows
{
    ProductId product;
    int size, decay, predelay, damping, diffusion, modulation, width;
};

constexpr ReverbRows reverbRows[] = {
    { 31, 0, 1, 2, 3, 4, fixed, 5 },             // Cloister
    { 32, fixed, 0, 2, 3, 1, 4, 5 },             // Tinsmith
    { 33, fixed, 1, fixed, 2, fixed, fixed, 5 }, // Coilbox: its damping is the Tone row
    { 34, 0, 3, 4, 2, fixed, fixed, 5 },         // Parlour
    { 35, 0, 1, 5, 4, fixed, 2, 3 },             // Cathedral
    { 40, 4, 1, fixed, 3, fixed, fixed, 5 },     // Aurora
};

// Values of the settings a product does not expose.
constexpr float fixedSize = 1.0f, fixedPredelay = 0.0f, fixedDiffusion = 0.65f, fixedModulation = 0.0f;

constexpr double lfoRateHz = 0.19;

const ReverbRows& rowsOf (ProductId product)
{
    for (const auto& rows : reverbRows)
        if (rows.product == product)
            return rows;
    return reverbRows[0];
}

float settingOf (const float* p, int row, float fixedValue)
{
    return row == fixed ? fixedValue : p[row];
}
} // namespace

TimeEngine::ReverbSettings TimeEngine::reverbSettings (const float* p)
{
    const auto& rows = rowsOf (product);
    ReverbSettings s {};
    s.size = settingOf (p, rows.size, fixedSize);
    s.decay = p[rows.decay];
    s.predelay = settingOf (p, rows.predelay, fixedPredelay);
    s.damping = p[rows.damping];
    s.diffusion = settingOf (p, rows.diffusion, fixedDiffusion);
    s.modulation = settingOf (p, rows.modulation, fixedModulation);
    s.width = p[rows.width];

    s.dampingCoefficient = dampingFor (s.damping);
    return s;
}

void TimeEngine::designShortLineTaps()
{
    // The all-pass delay (ms) on each short line; unused lines keep 0 (a one-sample tap).
    std::array<double, shortLineCount> ms {};
    switch (product)
    {
        case 31: case 34: case 40: ms = { 3.7, 6.1 }; break;       // input diffusion
        case 32: ms = { 4.7, 9.3, 6.0, 11.4, 23.0, 29.0 }; break;    // input diffusion, then the loop's
        case 35: ms = { 12.7, 4.3, 14.7, 5.3 }; break;               // output diffusion
        case 33:                                                      // four per waveguide, spaced by U_j
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    ms[(std::size_t) (4 * j + i)] = 0.35 + (0.17 + 0.13 * j) * i;
            break;
        default: break;
    }
    for (int k = 0; k < shortLineCount; ++k)
        shortTap[(std::size_t) k] = shortLines[(std::size_t) k].tapAt (msToSamples (ms[(std::size_t) k], sampleRate));
}

template <TimeEngine::ReverbNetwork Network>
inline StereoPair TimeEngine::reverb (StereoPair input, const float* p)
{
    if (parametersChanged)
    {
        reverbCache = reverbSettings (p);
        preDelayTap = longLines[0].tapAt (std::max (1.0, msToSamples (reverbCache.predelay, sampleRate)));
    }
    const auto& s = reverbCache;
    lfoStep = lfoRateHz / sampleRate;
    advancePhase (lfoPhase, lfoRateHz, sampleRate);

    // Below 0.001 ms the input goes straight in; from there on it is read at least one frame back.
    StereoPair x = input;
    if (s.predelay >= 0.001f)
        x = { longLines[0].read (preDelayTap), longLines[1].read (preDelayTap) };

    const auto wet = (this->*Network) (x, s, p);
    longLines[0].write (input.left);
    longLines[1].write (input.right);
    return widened (wet, s.width);
}

bool TimeEngine::loopsOutdated (float decay, float scale)
{
    if (decay == designedDecay && scale == designedScale)
        return false;
    designedDecay = decay;
    designedScale = scale;
    return true;
}

void TimeEngine::setLoop (int line, double delaySamples, double decaySeconds)
{
    loopDelay[(std::size_t) line] = delaySamples;
    loopTap[(std::size_t) line] = tankLines[(std::size_t) line].tapAt (delaySamples);
    loopGain[(std::size_t) line] = static_cast<float> (decayGain (delaySamples, decaySeconds, sampleRate));
}

template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::cloister>> (float&, float&, const float*);
template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::tinsmith>> (float&, float&, const float*);
template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::coilbox>> (float&, float&, const float*);
template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::parlour>> (float&, float&, const float*);
template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::cathedral>> (float&, float&, const float*);
template void TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::aurora>> (float&, float&, const float*);

} // namespace veksuite
