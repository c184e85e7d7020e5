#include "InstrumentEngine.h"
#include "VectorUnit.h"

#include <algorithm>
#include <cmath>

// The voice loop of the instruments rendered in lanes: note events reach the lanes through
// refreshLanes(), then each frame steps the envelopes, renders the product's lanes and mixes
// them. The scalar voice records stay the authority on notes and stages; a decaying or
// sustained voice's envelope lives in its lane until the next refresh. Every loop runs only over
// the lanes up to the last sounding voice, so one note costs one lane.
namespace veksuite
{

void InstrumentEngine::startLane (int lane)
{
    const auto& voice = voices[(std::size_t) lane];
    lanes.velocity[lane] = voice.velocity;
    lanes.time[lane] = 0.0;
    for (auto& decay : lanes.decay) // exp (-rate x 0)
        decay[lane] = 1.0;
    for (auto& phase : lanes.phase)
        phase[lane] = 0.0;
    for (int k = 0; k < 3; ++k)
    {
        lanes.modeCos[k][lane] = 1.0;
        lanes.modeSin[k][lane] = 0.0;
    }
    lanes.feedback[lane] = 0.0;
    lanes.stage[lane] = Attack; // the new voice holds its own envelope

    // Satin Keys pans by key, Bronze sits in the centre.
    const float pan = product == satinKeys ? (voice.note - 60) * 0.25f / 60.0f : 0.0f;
    lanes.panLeft[lane] = std::sqrt ((1.0f - pan) / 2.0f);
    lanes.panRight[lane] = std::sqrt ((1.0f + pan) / 2.0f);
    lanesStale = true;
}

void InstrumentEngine::refreshLanes()
{
    lanesStale = false;
    int reach = 0;
    for (int lane = 0; lane < laneCount; ++lane)
    {
        auto& voice = voices[(std::size_t) lane];
        // A lane that stepped a decaying or sustained envelope hands it back to its voice (a
        // note-off may just have released it).
        if ((lanes.stage[lane] == Decay || lanes.stage[lane] == Sustain) && voice.sounding())
            voice.envelope = lanes.envelope[lane];
        lanes.stage[lane] = 0;
        lanes.envelope[lane] = 0.0f;
        if (! voice.sounding())
        {
            lanes.gain[lane] = 0.0f;
            continue;
        }
        lanes.velocity[lane] = voice.velocity;
        reach = lane + 1;
        voice.pitch = voice.note;
        const double frequency = voiceFrequency (voice);
        if (frequency != voice.derivedFrequency)
        {
            voice.derivedFrequency = frequency;
            if (product == bronze)
                deriveBronzeLane (lane, frequency);
            else
                deriveSatinKeysLane (lane, frequency);
        }
    }
    if (product == satinKeys)
        setSatinKeysGains();
    // A power of two, so that the mix below sums in pairs.
    lanesInUse = 0;
    while (lanesInUse < reach)
        lanesInUse = std::max (1, 2 * lanesInUse);

    // Decaying and sustained envelopes step in the lanes once a few are in use; every other
    // sounding voice steps its own.
    movingEnvelopes = 0;
    for (int lane = 0; lane < lanesInUse; ++lane)
    {
        const auto& voice = voices[(std::size_t) lane];
        if (envelopesInLanes() && (voice.stage == Decay || voice.stage == Sustain))
        {
            lanes.stage[lane] = voice.stage;
            lanes.envelope[lane] = voice.envelope;
        }
        else if (voice.sounding())
            movingEnvelopes |= 1u << lane;
    }
}

void InstrumentEngine::setLaneDecayRate (int decay, double rate)
{
    if (rate == laneDecayRates[(std::size_t) decay])
        return;
    // A new rate restarts each voice's decay from the exponential at its time.
    laneDecayRates[(std::size_t) decay] = rate;
    laneDecayFactors[(std::size_t) decay] = std::exp (-rate / sampleRate);
    for (int lane = 0; lane < laneCount; ++lane)
        lanes.decay[decay][lane] = flushedDecay (std::exp (-rate * lanes.time[lane]));
}

void InstrumentEngine::stepEnvelopesInLanes()
{
    // The same steps as stepEnvelope's. All sixteen lanes, a free one giving gain 0: a loop of
    // fixed length has no remainder to run one lane at a time. The lanes of the voices that step
    // their own envelopes get a gain here that the voices then replace.
    bool anySettled = false;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        const float sustain = p[3];
        const double coefficient = decayCoefficient;
        VoiceLanes& v = lanes;
        int settled = 0;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            const float envelope = v.envelope[lane];
            const std::int32_t stage = v.stage[lane];
            const float decayed = decayedTowards (envelope, sustain, coefficient);
            const bool settles = (stage == Decay) & reachedSustain (decayed, sustain);
            const float stepped = stage == Decay ? decayed : envelope;
            const float next = settles | (stage == Sustain) ? sustain : stepped;
            v.envelope[lane] = next;
            v.gain[lane] = static_cast<float> (next * v.velocity[lane]);
            settled += settles;
        }
        anySettled = settled != 0;
    });
    if (anySettled)
        for (int lane = 0; lane < lanesInUse; ++lane)
            if (lanes.stage[lane] == Decay && lanes.envelope[lane] == p[3])
            {
                voices[(std::size_t) lane].stage = lanes.stage[lane] = Sustain;
                voices[(std::size_t) lane].envelope = p[3];
            }
}

InstrumentEngine::StereoSum InstrumentEngine::renderLanes()
{
    if (lanesStale)
        refreshLanes();
    if (lanesInUse == 0)
        return { 0.0f, 0.0f };

    if (envelopesInLanes())
        stepEnvelopesInLanes();
    // The other envelopes step one voice at a time; an attack that reaches its peak hands its
    // envelope to the lanes if they step envelopes, and a voice whose release has ended gets
    // gain 0.
    for (auto moving = movingEnvelopes; moving != 0; moving &= moving - 1)
    {
        const int lane = lowestLane (moving);
        auto& voice = voices[(std::size_t) lane];
        if (! stepEnvelope (voice))
        {
            lanes.gain[lane] = 0.0f; // the voice is free from now on
            lanesStale = true;
            continue;
        }
        lanes.gain[lane] = voice.envelope * voice.velocity;
        if (voice.stage == Decay && envelopesInLanes())
        {
            lanes.stage[lane] = Decay;
            lanes.envelope[lane] = voice.envelope;
            movingEnvelopes &= ~(1u << lane);
        }
    }

    // The product renders its lanes and mixes them on the same vector unit.
    return product == bronze ? renderBronzeLanes() : renderSatinKeysLanes();
}

} // namespace veksuite
