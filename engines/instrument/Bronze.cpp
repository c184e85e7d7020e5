#include "InstrumentEngine.h"
#include "Oscillators.h"

#include <algorithm>
#include <cmath>

// Bronze: four sine operators run at twice the sample rate. Operator 4 modulates itself; the
// algorithm blends a chain (4 -> 3 -> 2 -> 1) with two pairs (2 -> 1 beside 4 -> 3). The
// modulation indices follow a decaying modulator envelope.
namespace veksuite
{

InstrumentEngine::VoiceSample InstrumentEngine::renderBronze (Voice& voice, double frequency)
{
    const double index2 = p[9], index3 = p[10], index4 = p[11], feedback = p[12], algorithm = p[13];
    const double modulation = (1.0 - p[15]) * voice.decays[0].at (voice.time, 1.0 / p[14], sampleRate) + p[15];
    double* increments = voice.increments;
    if (frequency != voice.derivedFrequency)
    {
        voice.derivedFrequency = frequency;
        for (int op = 0; op < 4; ++op)
            increments[op] = std::min (0.8 * sampleRate, p[(std::size_t) (5 + op)] * frequency) / (2.0 * sampleRate);
    }

    double* phase = voice.phase;
    double previous4 = voice.feedback, sum = 0.0;
    for (int sub = 0; sub < 2; ++sub)
    {
        const double o4 = sineOf (phase[3], feedback * previous4);
        const double o3 = sineOf (phase[2], index4 * modulation * o4);
        double o1 = 0.0, pairs = 0.0;
        if (algorithm < 1.0)
        {
            const double o2 = sineOf (phase[1], index3 * modulation * o3);
            o1 = sineOf (phase[0], index2 * modulation * o2);
        }
        if (algorithm > 0.0)
            pairs = (sineOf (phase[0], index2 * modulation * sineOf (phase[1])) + o3) / 2.0;
        sum += ((pairs - o1) * algorithm + o1) * 0.5;
        previous4 = o4;
        for (int op = 0; op < 4; ++op)
            advancePhase (phase[op], increments[op]);
    }
    voice.feedback = static_cast<float> (previous4);
    return { static_cast<float> (sum) };
}

} // namespace veksuite
