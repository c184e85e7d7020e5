#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Skyline: three families of three spectral tables, each stored as eight mip levels holding 128,
// 64, ... 1 harmonics. A voice reads the two levels around its pitch so no partial reaches
// 0.45 x sampleRate, scans between tables with the LFO and blends families.
namespace veksuite
{

namespace
{
constexpr int families = 3, tablesPerFamily = 3, levels = 8, harmonics = 128;
constexpr int stride = 1025; // 1024 samples and a copy of the first

double harmonicAmplitude (int family, int table, int m)
{
    const double j = table;
    switch (family)
    {
        case 0: return std::pow (1.0 / m, 0.45 * j + 1.2) * (1.0 + 0.35 * std::cos ((0.3 * j + 0.6) * m));
        case 1: return (0.6 + 0.4 * std::cos (0.7 * m + j)) * (m % 2 == 1 ? 1.0 : 0.12) * std::exp (-m / (8.0 + 14.0 * j)) / std::sqrt (m);
        default:
        {
            const double x = (m - 5.0 * j - 3.0) / 3.0;
            return (std::exp (-x * x) + 0.2) * std::pow (1.0 / m, 1.1);
        }
    }
}

std::size_t tableOffset (int family, int table, int level)
{
    return (std::size_t) (((family * tablesPerFamily + table) * levels + level) * stride);
}

// Linear interpolation at read position i + d of one table level.
double readTable (const float* level, int i, double d)
{
    return level[i] + (level[i + 1] - level[i]) * d;
}
} // namespace

void InstrumentEngine::buildSkylineTables()
{
    wavetables.assign ((std::size_t) (families * tablesPerFamily * levels * stride), 0.0f);
    double sine[tableLength];
    for (int n = 0; n < tableLength; ++n)
        sine[n] = std::sin (twoPi * n / tableLength);

    std::vector<double> partialSum ((std::size_t) tableLength);
    for (int family = 0; family < families; ++family)
        for (int table = 0; table < tablesPerFamily; ++table)
        {
            double amplitudes[harmonics + 1];
            double total = 0.0;
            for (int m = 1; m <= harmonics; ++m)
                total += std::abs (amplitudes[m] = harmonicAmplitude (family, table, m));

            // Harmonics are added in order; level k is the sum of the first 128 >> k of them.
            std::fill (partialSum.begin(), partialSum.end(), 0.0);
            for (int m = 1, level = levels - 1; m <= harmonics; ++m)
            {
                for (int n = 0; n < tableLength; ++n)
                    partialSum[(std::size_t) n] += amplitudes[m] * sine[(m * n) % tableLength];
                if (m != harmonics >> level)
                    continue;
                float* samples = &wavetables[tableOffset (family, table, level)];
                for (int n = 0; n < tableLength; ++n)
                    samples[n] = static_cast<float> (partialSum[(std::size_t) n] / total);
                samples[tableLength] = samples[0];
                --level;
            }
        }
}

void InstrumentEngine::beginSkylineFrame()
{
    skylineFamily = std::min (static_cast<int> (p[5]), 1);
    skylineFamilyBlend = p[5] - skylineFamily;
    const double position = std::clamp (p[6] + p[11] * sineOf (lfoPhase), 0.0, 1.0);
    const double warped = std::pow (position, std::exp2 (2.0 * p[7] - 1.0));
    const double t = 2.0 * warped;
    skylineTable = std::min (static_cast<int> (t), 1);
    skylineTableBlend = t - skylineTable;
}

InstrumentEngine::VoiceSample InstrumentEngine::renderSkyline (Voice& voice, double frequency)
{
    if (frequency != voice.derivedFrequency)
    {
        voice.derivedFrequency = frequency;
        voice.level = 1;
        voice.levelBlend = 0.0;
        const double y = harmonics * frequency / (0.45 * sampleRate);
        if (y > 1.0)
        {
            const double l = std::log2 (y) + 1.0;
            voice.level = l > 7.0 ? 7 : static_cast<int> (l);
            voice.levelBlend = l > 7.0 ? 0.0 : l - voice.level;
        }
    }
    const int level = voice.level, nextLevel = std::min (7, level + 1);
    const double levelBlend = voice.levelBlend;

    const double position = tableLength * voice.phase[0];
    const int i = static_cast<int> (position);
    const double d = position - i;
    // a + (b - a) x blend, without reading b when the blend is 0 (the result is a exactly).
    auto blend = [] (double a, double blendFactor, auto&& readB) { return blendFactor == 0.0 ? a : a + (readB() - a) * blendFactor; };
    auto readLevels = [&] (int family, int table) {
        const double a = readTable (&wavetables[tableOffset (family, table, level)], i, d);
        return blend (a, levelBlend, [&] { return readTable (&wavetables[tableOffset (family, table, nextLevel)], i, d); });
    };
    auto readFamily = [&] (int family) {
        return blend (readLevels (family, skylineTable), skylineTableBlend, [&] { return readLevels (family, skylineTable + 1); });
    };
    const float x = static_cast<float> (blend (readFamily (skylineFamily), skylineFamilyBlend, [&] { return readFamily (skylineFamily + 1); }));
    advancePhase (voice.phase[0], frequency / sampleRate);

    return { voice.filter.process (x, std::max (10.0, static_cast<double> (p[8])), p[9], sampleRate) };
}

} // namespace veksuite
