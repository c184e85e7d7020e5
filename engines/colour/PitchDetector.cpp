#include "PitchDetector.h"
#include "CabinetConvolver.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

void PitchDetector::prepare (double sampleRate)
{
    decimation = std::max (1, (int) (sampleRate / 8000.0));
    rate = sampleRate / decimation;
    decimationCounter = 0;
    hopCounter = 0;
    ring.fill (0.0f);
    ringIndex = 0;
    detected = 0.0f;
}

void PitchDetector::push (float left, float right)
{
    if (++decimationCounter < decimation)
        return;
    decimationCounter = 0;
    ring[(std::size_t) ringIndex] = left * 0.5f + right * 0.5f; // (left + right) / 2 without overflow
    ringIndex = (ringIndex + 1) % ringLength;
    if (++hopCounter > hop - 1)
    {
        hopCounter = 0;
        detect();
    }
}

void PitchDetector::detect()
{
    // linear[maxLag + i] is the i-th of the newest 512 samples, linear[maxLag + i - lag] the
    // sample lag positions older.
    constexpr int span = window + maxLag;
    for (int i = 0; i < span; ++i)
    {
        linear[(std::size_t) i] = ring[(std::size_t) ((ringIndex - span + i + ringLength) % ringLength)];
        linearDouble[(std::size_t) i] = linear[(std::size_t) i];
    }
    const float* newest = linear.data() + maxLag;

    double energy = 0.0, unused = 0.0;
    dotProductPair (linearDouble.data() + maxLag, newest, newest, window, energy, unused);
    const int lowLag = std::max (2, (int) (rate / 1000.0));
    const int highLag = std::min (maxLag, (int) (rate / 65.0));
    if (energy < 1e-4 || lowLag > highLag)
    {
        detected = 0.0f;
        return;
    }

    double best = -1.0, previous = -1.0;
    int bestLag = 0;
    bool previousRose = false;
    for (int lag = lowLag; lag <= highLag; ++lag)
    {
        // The older window as doubles against both windows: sum(a b) and sum(b b).
        const double* older = linearDouble.data() + maxLag - lag;
        double cross = 0.0, olderEnergy = 0.0;
        dotProductPair (older, newest, linear.data() + maxLag - lag, window, cross, olderEnergy);
        const double norm = energy * olderEnergy;
        const double correlation = cross / (norm > 1e-20 ? std::sqrt (norm) : 1e-10);

        if (previousRose && previous > correlation && previous > 0.88)
        {
            detected = static_cast<float> (rate / (lag - 1));
            return;
        }
        // The lowest lag has no lower neighbour, so it cannot be a peak: without this a tone below
        // about 79 Hz, whose correlation falls from the lowest lag on, would read as 1000 Hz.
        previousRose = lag > lowLag && correlation > previous;
        if (correlation > best)
        {
            best = correlation;
            bestLag = lag;
        }
        previous = correlation;
    }
    detected = best > 0.7 ? static_cast<float> (rate / bestLag) : 0.0f;
}

float snapToScale (float note, float key, float scale)
{
    const int k = (int) std::round (key);
    const int s = (int) std::round (scale);
    const int nearest = (int) std::round (note);
    if (s == 0)
        return (float) nearest;

    constexpr bool major[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
    constexpr bool minor[12] = { true, false, true, true, false, true, false, true, true, false, true, false };
    const bool* allowed = s == 1 ? major : minor;
    float target = (float) nearest;
    float closest = -1.0f;
    const int first = nearest - k - 7;
    int pitchClass = ((first % 12) + 12) % 12; // of j, kept in 0..11 as j rises
    for (int j = first; j <= nearest - k + 7; ++j, pitchClass = pitchClass == 11 ? 0 : pitchClass + 1)
    {
        if (! allowed[pitchClass])
            continue;
        const float candidate = (float) (k + j);
        const float distance = std::abs (note - candidate);
        if (closest < 0.0f || distance < closest)
        {
            closest = distance;
            target = candidate;
        }
    }
    return target;
}

} // namespace veksuite
