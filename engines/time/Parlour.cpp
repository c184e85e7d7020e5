#include "TimeEngine.h"

// Parlour: six early image taps read from the raw-input lines, blended with a short four-line
// version of Cloister's network by the Early / Late row.
namespace veksuite
{

namespace
{
constexpr int tapCount = 6;
constexpr float tapGain[tapCount] = { 0.24f, 0.215f, 0.19f, 0.165f, 0.14f, 0.115f };
} // namespace

StereoPair TimeEngine::parlour (StereoPair input, const ReverbSettings& s, const float* p)
{
    designChamber (4, 11.0, 6.83, s);
    const auto x = diffuseInput (input, s.diffusion);
    std::array<float, tankLineCount> o;
    const float sum = readChamber<4> (s.dampingCoefficient, o);
    feedChamber<4> (o, sum, x, 1.0f, 0.0f);
    const auto late = chamberOutput<4> (o);

    if (parametersChanged)
        for (int j = 0; j < tapCount; ++j)
        {
            earlyTap[(std::size_t) (2 * j)] = longLines[0].tapAt (msToSamples ((3.1 + 4.7 * j) * s.size + s.predelay, sampleRate));
            earlyTap[(std::size_t) (2 * j + 1)] = longLines[0].tapAt (msToSamples ((3.1 + 4.7 * j + 1.7) * s.size + s.predelay, sampleRate));
        }

    // Even taps take each side from its own line, odd taps from the other side's.
    StereoPair early { 0.0f, 0.0f };
    for (int j = 0; j < tapCount; ++j)
    {
        const auto& leftSource = longLines[(std::size_t) (j % 2)];
        const auto& rightSource = longLines[(std::size_t) (1 - j % 2)];
        early.left += tapGain[j] * leftSource.read (earlyTap[(std::size_t) (2 * j)]);
        early.right += tapGain[j] * rightSource.read (earlyTap[(std::size_t) (2 * j + 1)]);
    }

    const float e = p[1];
    return { early.left * (1.0f - e) + late.left * e, early.right * (1.0f - e) + late.right * e };
}

} // namespace veksuite
