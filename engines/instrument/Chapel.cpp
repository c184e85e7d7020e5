#include "InstrumentEngine.h"
#include "Oscillators.h"
#include "WheelRotation.h"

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

// Every wheel turns every frame. A wheel's sine comes from rotating its (cos, sin) pair by the
// wheel's fixed step, a handful of multiplications run several wheels at a time, where a sine per
// wheel and voice would cost far more with sixteen keys down. The pairs are pulled back onto the
// unit circle now and then, so rounding never builds up in their length.
void InstrumentEngine::beginChapelFrame()
{
    if (pitchBend != wheelBend)
    {
        wheelBend = pitchBend;
        const double bendFactor = std::exp2 (pitchBend / 12.0);
        for (std::size_t j = 0; j < wheelCount; ++j)
        {
            const double frequency = noteFrequencies[j] * bendFactor;
            wheelAudible[j] = frequency < 0.45 * sampleRate ? 1.0 : 0.0;
            wheelStepCos[j] = std::cos (twoPi * frequency / sampleRate);
            wheelStepSin[j] = std::sin (twoPi * frequency / sampleRate);
        }
    }

    rotateBank ({ wheelCos.data(), wheelSin.data(), wheelStepCos.data(), wheelStepSin.data(), wheelAudible.data(), wheelValues.data(), wheelCount });

    if (frameCounter % 1024 == 0)
        for (std::size_t j = 0; j < wheelCount; ++j)
            renormalise (wheelCos[j], wheelSin[j]);

    rotaryPan = static_cast<float> (0.7 * p[19] * sineOf (lfoPhase));
}

InstrumentEngine::VoiceSample InstrumentEngine::renderChapel (Voice& voice)
{
    const int n = voice.note;
    auto wheelValue = [this] (int j) { return wheelValues[(std::size_t) j]; };
    float drawbars = 0.0f;
    for (int bar = 0; bar < 9; ++bar)
        drawbars += drawbarGains[(std::size_t) bar] * wheelValue (n + drawbarWheel[bar]);

    float percussion = 0.0f;
    if (p[14] != 0.0f)
    {
        const float percussionWheel = wheelValue (p[15] < 2.5f ? n + 24 : n + 31);
        percussion = static_cast<float> (percussionWheel * p[14] * voice.decays[0].at (voice.time, 1.0 / p[16], sampleRate));
    }
    else
        voice.decays[0] = {}; // not stepped while off: restart from the exponential when on again
    const float leakage = p[17] * wheelValue (n + 13);
    return { (leakage + drawbars + percussion) * 0.23f, rotaryPan };
}

} // namespace veksuite
