#include "ProductSteps.h"
#include "TimeFrame.h"

#include <algorithm>
#include <array>
#include <cmath>

// Choirloft: up to six voices read the input lines at delays swept by one LFO, each voice a
// sixth of a cycle behind the previous one and panned around the stereo field.
namespace veksuite
{

namespace
{
constexpr int maxVoices = 6;

// sin and cos of 2 pi v / 6: the voices' LFO offsets (by angle addition) and their pans.
struct VoiceAngles
{
    std::array<double, maxVoices> sine {}, cosine {};
    VoiceAngles()
    {
        for (int v = 0; v < maxVoices; ++v)
        {
            sine[(std::size_t) v] = std::sin (2.0 * timePi * v / maxVoices);
            cosine[(std::size_t) v] = std::cos (2.0 * timePi * v / maxVoices);
        }
    }
};
const VoiceAngles voiceAngles;
} // namespace

inline StereoPair TimeEngine::choirloft (StereoPair x, const float* p)
{
    const float rate = p[0], depth = p[1], width = p[3], delay = p[4];
    const auto lfo = turnLfo (rate);

    const int voices = nearestCount (p[2]);
    StereoPair sum { 0.0f, 0.0f };
    if (voices >= 1)
    {
        const double sinPhase = lfo.sin, cosPhase = lfo.cos;
        const float spread = std::min (1.0f, width);
        const float count = static_cast<float> (voices);
        for (int v = 0; v < voices; ++v)
        {
            // sin (2 pi (phase + v / 6)); even voices read the left line, odd ones the right.
            const double lfo = sinPhase * voiceAngles.cosine[(std::size_t) v] + cosPhase * voiceAngles.sine[(std::size_t) v];
            const float r = longLines[(std::size_t) (v % 2)].read (std::max (1.0, msToSamples (depth * lfo + delay, sampleRate)));
            const float pan = static_cast<float> (voiceAngles.sine[(std::size_t) v]);
            sum.left += (1.0f - pan * spread) * r / count;
            sum.right += (1.0f + pan * spread) * r / count;
        }
    }

    longLines[0].write (x.left);
    longLines[1].write (x.right);
    return widened (sum, width);
}

template void TimeEngine::frame<&TimeEngine::choirloft> (float&, float&, const float*);

} // namespace veksuite
