#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <cmath>

// Chapel: 176 tonewheels shared by every voice, each voice summing the nine drawbar footages of
// its key, a decaying percussion harmonic and a little leakage from the wheel a semitone up.
// The rotary LFO pans all voices together.
namespace veksuite
{

namespace
{
// Wheel offset above the voice's note for each drawbar row p5..p13 (16 ft reads the note itself).
constexpr int drawbarWheel[9] = { 0, 19, 12, 24, 31, 36, 40, 43, 48 };
} // namespace

void InstrumentEngine::refreshDrawbarGains()
{
    // 3 dB per step below level 8; below level 1 the gain also fades linearly to 0.
    for (int bar = 0; bar < 9; ++bar)
    {
        const float level = p[(std::size_t) (5 + bar)];
        const double gain = level <= 0.0f ? 0.0 : std::pow (10.0, (level - 8.0) * 0.15) * (level < 1.0f ? level : 1.0);
        drawbarGains[(std::size_t) bar] = static_cast<float> (gain);
    }
}

void InstrumentEngine::advanceTonewheels()
{
    if (pitchBend != wheelBend)
    {
        wheelBend = pitchBend;
        wheelBendFactor = std::exp2 (pitchBend / 12.0);
    }
    const double limit = 0.45 * sampleRate;
    for (int j = 0; j < wheelCount; ++j)
    {
        const double frequency = noteFrequencies[(std::size_t) j] * wheelBendFactor;
        double& phase = wheelPhases[(std::size_t) j];
        wheelValues[(std::size_t) j] = frequency < limit ? static_cast<float> (sineOf (phase)) : 0.0f;
        advancePhase (phase, frequency / sampleRate);
    }
}

InstrumentEngine::VoiceSample InstrumentEngine::renderChapel (Voice& voice)
{
    const int n = voice.note;
    const float* wheel = wheelValues.data();
    float drawbars = 0.0f;
    for (int bar = 0; bar < 9; ++bar)
        drawbars += drawbarGains[(std::size_t) bar] * wheel[n + drawbarWheel[bar]];

    const float percussionWheel = p[15] < 2.5f ? wheel[n + 24] : wheel[n + 31];
    const float percussion = static_cast<float> (percussionWheel * p[14] * std::exp (-voice.time / p[16]));
    const float leakage = p[17] * wheel[n + 13];
    return { (leakage + drawbars + percussion) * 0.23f, rotaryPan };
}

} // namespace veksuite
