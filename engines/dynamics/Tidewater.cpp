#include "DynamicsEngine.h"
#include "Envelope.h"

#include <algorithm>
#include <cmath>

// Tidewater: four peaking bells in series, each driven by its own band-pass detector on the dry
// input. Above the threshold a band's gain moves from 0 dB towards its Range, reaching it 18 dB
// above the threshold.
namespace veksuite
{

namespace
{
constexpr float baseFrequency[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };
constexpr float fullRangeSpanDb = 18.0f;
constexpr int firstDetectorStage = 12;

// Envelope levels this far (in dB) outside the threshold..threshold + 18 window give activity
// exactly 0 or exactly 1 whatever the rounding of the float logarithm, so it can be skipped.
constexpr float certaintyMarginDb = 0.01f;
} // namespace

void DynamicsEngine::refreshTidewaterLevels (float threshold)
{
    tidewaterThreshold = threshold;
    tidewaterIdleBelow = std::pow (10.0f, (threshold - certaintyMarginDb) / 20.0f);
    tidewaterFullAbove = std::pow (10.0f, (threshold + fullRangeSpanDb + certaintyMarginDb) / 20.0f);
}

DynamicsEngine::Frame DynamicsEngine::processTidewater (float inLeft, float inRight, const float* p)
{
    const float scale = p[4];
    const double q = p[5];
    const float threshold = p[6];
    if (threshold != tidewaterThreshold)
        refreshTidewaterLevels (threshold);

    // The detectors depend only on the scale, Q and rate: re-check their designs only when the
    // scale or Q moved (prepare() invalidates this).
    const bool redesignDetectors = scale != tidewaterDetectorScale || p[5] != tidewaterDetectorQ;
    tidewaterDetectorScale = scale;
    tidewaterDetectorQ = p[5];

    // The four detectors and envelopes first: they depend only on the dry input, and keeping
    // them apart from the bell chain lets the bands' independent work overlap.
    float activity[4];
    for (int band = 0; band < 4; ++band)
    {
        const int detectorStage = firstDetectorStage + band;
        if (redesignDetectors)
            designStage (detectorStage, BandPass, scale * baseFrequency[band], q, 0.0);
        double detectedLeft = inLeft, detectedRight = inRight;
        processStereo (sections[(std::size_t) (2 * detectorStage)], sections[(std::size_t) (2 * detectorStage + 1)], detectedLeft, detectedRight);
        const float detected = std::max (std::abs (static_cast<float> (detectedLeft)), std::abs (static_cast<float> (detectedRight)));
        const float level = followEnvelope (envelope[(std::size_t) band], detected, tidewaterAttack, tidewaterRelease);
        envelope[(std::size_t) band] = level;

        if (level <= tidewaterIdleBelow)
            activity[band] = 0.0f;
        else if (level >= tidewaterFullAbove)
            activity[band] = 1.0f;
        else
            activity[band] = std::clamp ((levelDb (level) - threshold) / fullRangeSpanDb, 0.0f, 1.0f);
    }

    // The bells in series, band 0 first.
    float left = inLeft, right = inRight;
    float deepestCut = 0.0f;
    for (int band = 0; band < 4; ++band)
    {
        const float bandGainDb = activity[band] * p[band];
        bandMeter[(std::size_t) band] = bandGainDb;
        deepestCut = std::max (deepestCut, -bandGainDb);

        // A 0 dB bell with an empty state passes its input exactly (b0 = 1, b1 = a1, b2 = a2),
        // so an idle band costs nothing; its design is refreshed when it next moves.
        const auto& bellLeft = sections[(std::size_t) (2 * band)];
        const auto& bellRight = sections[(std::size_t) (2 * band + 1)];
        const bool transparent = bandGainDb == 0.0f && bellLeft.z1 == 0.0 && bellLeft.z2 == 0.0 && bellRight.z1 == 0.0 && bellRight.z2 == 0.0;
        if (! transparent)
            processStage (band, Peak, scale * baseFrequency[band], q, bandGainDb, left, right);
    }

    return { left, right, p[7] * 0.01f, deepestCut };
}

} // namespace veksuite
