#include "InstrumentEngine.h"
#include "VectorUnit.h"

#include <algorithm>
#include <cmath>

// The voice loop of the instruments rendered in lanes: note events reach the lanes through
// refreshLanes(), then each frame steps the envelopes that move, renders the product's lanes and
// mixes them. The scalar voice records stay the authority on notes and stages. Every
// loop runs only over the lanes up to the last sounding voice, so one note costs one lane.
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

    // Satin Keys pans by key, Bronze sits in the centre.
    const float pan = product == satinKeys ? (voice.note - 60) * 0.25f / 60.0f : 0.0f;
    lanes.panLeft[lane] = std::sqrt ((1.0f - pan) / 2.0f);
    lanes.panRight[lane] = std::sqrt ((1.0f + pan) / 2.0f);
    lanesStale = true;
}

void InstrumentEngine::refreshLanes()
{
    lanesStale = false;
    movingEnvelopes = 0;
    int reach = 0;
    for (int lane = 0; lane < laneCount; ++lane)
    {
        auto& voice = voices[(std::size_t) lane];
        if (! voice.sounding())
        {
            lanes.gain[lane] = 0.0;
            continue;
        }
        if (voice.stage != Sustain)
            movingEnvelopes |= 1u << lane;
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
    // A power of two, so that the mix below sums in pairs.
    lanesInUse = 0;
    while (lanesInUse < reach)
        lanesInUse = std::max (1, 2 * lanesInUse);
}

void InstrumentEngine::setLaneDecayRate (int decay, double rate)
{
    if (rate == laneDecayRates[(std::size_t) decay])
        return;
    // A new rate restarts each voice's decay from the exponential at its time.
    laneDecayRates[(std::size_t) decay] = rate;
    laneDecayFactors[(std::size_t) decay] = std::exp (-rate / sampleRate);
    for (int lane = 0; lane < laneCount; ++lane)
        lanes.decay[decay][lane] = std::exp (-rate * lanes.time[lane]);
}

InstrumentEngine::StereoSum InstrumentEngine::renderLanes()
{
    if (lanesStale)
        refreshLanes();
    if (lanesInUse == 0)
        return { 0.0f, 0.0f };

    // A sustained voice's envelope is the Sustain value: its gain changes only when that knob
    // moves. The other envelopes step as the other instruments' do, one voice at a time; a voice
    // whose release has ended gets gain 0.
    if (p[3] != sustainInLanes)
    {
        sustainInLanes = p[3];
        for (int lane = 0; lane < lanesInUse; ++lane)
        {
            auto& voice = voices[(std::size_t) lane];
            if (voice.sounding() && voice.stage == Sustain)
            {
                voice.envelope = p[3];
                lanes.gain[lane] = voice.envelope * voice.velocity;
            }
        }
    }
    for (auto moving = movingEnvelopes; moving != 0; moving &= moving - 1)
    {
        const int lane = lowestLane (moving);
        auto& voice = voices[(std::size_t) lane];
        if (! stepEnvelope (voice))
        {
            lanes.gain[lane] = 0.0; // the release ended: the voice is free from now on
            lanesStale = true;
            continue;
        }
        lanes.gain[lane] = voice.envelope * voice.velocity;
        if (voice.stage == Sustain)
            movingEnvelopes &= ~(1u << lane);
    }

    // The product renders its lanes and mixes them on the same vector unit.
    return product == bronze ? renderBronzeLanes() : renderSatinKeysLanes();
}

} // namespace veksuite
