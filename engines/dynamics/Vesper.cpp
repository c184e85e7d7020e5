#include "ChainStages.h"
#include "SinCos.h"

#include <algorithm>
#include <array>
#include <cmath>

// Vesper: three band-pass resonators in parallel at the formants of a vowel. The position
// Vowel + Morph + Depth * sin(phase) glides between neighbouring vowels of the table, on a
// logarithmic frequency scale; Shift transposes all three by semitones.
namespace veksuite
{

namespace
{
constexpr double twoPi = 6.283185307179586476925;
constexpr int lastVowel = 4;
constexpr float formantHz[lastVowel + 1][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 1700.0f, 2600.0f },
    { 300.0f, 2200.0f, 3000.0f },
    { 500.0f, 800.0f, 2600.0f },
    { 350.0f, 650.0f, 2400.0f },
};
constexpr float formantWeight[3] = { 1.0f, 0.7f, 0.4f };

// The table's natural logarithms, in float as the interpolation uses them.
const auto logFormantHz = [] {
    std::array<std::array<float, 3>, lastVowel + 1> logs {};
    for (int vowel = 0; vowel <= lastVowel; ++vowel)
        for (int formant = 0; formant < 3; ++formant)
            logs[(std::size_t) vowel][(std::size_t) formant] = std::log (formantHz[vowel][formant]);
    return logs;
}();
} // namespace

DynamicsEngine::Frame DynamicsEngine::processVesper (float inLeft, float inRight, const float* p)
{
    if (movedRows != 0)
        formantShift = std::exp2 (p[5] / 12.0f);

    // The vowel pair and the fraction of the way from the lower to the upper one.
    const float position = p[0] + p[1] + static_cast<float> (std::sin (lfoPhase)) * p[3];
    int lower = 0, upper = 1;
    float fraction = 0.0f;
    if (position > static_cast<float> (lastVowel))
        lower = upper = lastVowel;
    else if (position >= 0.0f)
    {
        lower = static_cast<int> (position);
        fraction = position - static_cast<float> (lower);
        upper = std::min (lower + 1, lastVowel);
    }

    const auto& lowerLogs = logFormantHz[(std::size_t) lower];
    const auto& upperLogs = logFormantHz[(std::size_t) upper];
    std::array<double, 3> frequency {};
    bool angleMoved = false;
    for (std::size_t formant = 0; formant < 3; ++formant)
    {
        const float hz = std::exp (fraction * upperLogs[formant] + (1.0f - fraction) * lowerLogs[formant]) * formantShift;
        frequency[formant] = clampedFrequency (hz, sampleRate);
        angleMoved = angleMoved || frequency[formant] != sections[2 * formant].frequency || sampleRate != sections[2 * formant].sampleRate;
    }

    // The three angles' sines and cosines together, in two pairs of lanes, when one of them moved;
    // otherwise the sections' cached ones.
    std::array<double, 3> cosW0 {}, sinW0 {};
    if (angleMoved)
    {
        const SinCosLanes low = sinCos (Lanes (angleOf (frequency[0], sampleRate), angleOf (frequency[1], sampleRate)));
        const SinCosLanes high = sinCos (Lanes (angleOf (frequency[2], sampleRate)));
        cosW0 = { low.cos.first(), low.cos.second(), high.cos.first() };
        sinW0 = { low.sin.first(), low.sin.second(), high.sin.first() };
    }
    else
        for (std::size_t formant = 0; formant < 3; ++formant)
            cosW0[formant] = sections[2 * formant].cosW0, sinW0[formant] = sections[2 * formant].sinW0;

    const double q = clampedQ (p[4]);
    const Lanes dry (inLeft, inRight);
    float left = 0.0f, right = 0.0f;
    for (std::size_t formant = 0; formant < 3; ++formant)
    {
        auto& design = sections[2 * formant];
        if (! isCachedDesign (design, BandPass, frequency[formant], q, 0.0, sampleRate))
        {
            redesignSectionAt (design, BandPass, frequency[formant], q, 0.0, sampleRate, cosW0[formant], sinW0[formant]);
            stagePairs[formant].take (design);
        }
        const Lanes resonated = passStage ((int) formant, dry);
        left += static_cast<float> (resonated.first()) * formantWeight[formant];
        right += static_cast<float> (resonated.second()) * formantWeight[formant];
    }

    lfoPhase += twoPi * p[2] / sampleRate;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    const float gain = outputLevel.of (p[6]);
    return { left * gain, right * gain, p[7] * 0.01f };
}

} // namespace veksuite
