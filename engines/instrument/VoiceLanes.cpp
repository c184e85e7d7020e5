#include "InstrumentEngine.h"
#include "VectorUnit.h"

#include <cmath>
#include <cstdint>

// The voice loop of the instruments rendered in lanes: note events reach the lanes through
// refreshLanes(), then each frame steps every lane's envelope, renders the product's lanes and
// mixes them. The scalar voice records stay the authority on notes and stages.
namespace veksuite
{

void InstrumentEngine::startLane (int lane)
{
    const auto& voice = voices[(std::size_t) lane];
    lanes.stage[lane] = voice.stage;
    lanes.velocity[lane] = voice.velocity;
    lanes.envelope[lane] = 0.0;
    lanes.time[lane] = 0.0;
    for (auto& decay : lanes.decay) // exp (-rate x 0)
        decay[lane] = 1.0;
    for (int k = 0; k < 4; ++k)
    {
        lanes.phase[k][lane] = 0.0;
        lanes.modeCos[k][lane] = 1.0;
        lanes.modeSin[k][lane] = 0.0;
    }
    lanes.feedback[lane] = 0.0;

    // Satin Keys pans by key, Bronze sits in the centre.
    const float pan = product == 59 ? (voice.note - 60) * 0.25f / 60.0f : 0.0f;
    lanes.panLeft[lane] = std::sqrt ((1.0f - pan) / 2.0f);
    lanes.panRight[lane] = std::sqrt ((1.0f + pan) / 2.0f);
    lanesStale = true;
}

void InstrumentEngine::refreshLanes()
{
    lanesStale = false;
    lanesInUse = 0;
    for (int lane = 0; lane < laneCount; ++lane)
    {
        auto& voice = voices[(std::size_t) lane];
        lanes.stage[lane] = voice.sounding() ? voice.stage : 0;
        if (! voice.sounding())
            continue;
        lanes.velocity[lane] = voice.velocity;
        lanesInUse = lane + 1;
        voice.pitch = voice.note;
        const double frequency = voiceFrequency (voice);
        if (frequency != voice.derivedFrequency)
        {
            voice.derivedFrequency = frequency;
            if (product == 57)
                deriveBronzeLane (lane, frequency);
            else
                deriveSatinKeysLane (lane, frequency);
        }
    }
    lanesInUse = (lanesInUse + 3) / 4 * 4;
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

void InstrumentEngine::renderLanes (float& sumLeft, float& sumRight)
{
    if (lanesStale)
        refreshLanes();
    if (lanesInUse == 0)
        return;

    std::int64_t stagesMoved = 0; // 64 bits wide, as the lanes' doubles, so the loop vectorises
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        VoiceLanes& v = lanes;
        const EnvelopeSteps steps = envelopeSteps;
        std::int64_t moved = 0;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            const double stage = v.stage[lane];
            const auto next = envelopeStep (v.envelope[lane], stage, steps);
            const double gain = static_cast<float> (next.level * v.velocity[lane]);
            v.envelope[lane] = next.level;
            v.stage[lane] = next.stage;
            v.gain[lane] = next.ended ? 0.0 : gain;
            moved |= next.stage != stage || next.ended ? 1 : 0;
        }
        stagesMoved = moved;
    });

    if (product == 57)
        renderBronzeLanes();
    else
        renderSatinKeysLanes();

    double mixed[2][laneCount];
    const double frameSeconds = 1.0 / sampleRate;
    runOnVectorUnit ([&]() VEK_LANE_BODY {
        VoiceLanes& v = lanes;
        for (int lane = 0; lane < laneCount; ++lane)
        {
            v.time[lane] += frameSeconds;
            const float s = static_cast<float> (static_cast<float> (v.sample[lane]) * v.gain[lane]);
            mixed[0][lane] = static_cast<float> (v.panLeft[lane] * s);
            mixed[1][lane] = static_cast<float> (v.panRight[lane] * s);
        }
        // Pairwise sums, which vectorise where a running sum could not.
        for (int width = laneCount / 2; width > 0; width /= 2)
            for (int lane = 0; lane < width; ++lane)
                for (auto& channel : mixed)
                    channel[lane] += channel[lane + width];
    });
    sumLeft = static_cast<float> (mixed[0][0]);
    sumRight = static_cast<float> (mixed[1][0]);

    if (! stagesMoved)
        return;
    // A stage moved on or a release ended: the voice records follow.
    for (int lane = 0; lane < lanesInUse; ++lane)
    {
        auto& voice = voices[(std::size_t) lane];
        if (! voice.sounding())
            continue;
        if (lanes.stage[lane] == Release && lanes.envelope[lane] < 1e-5f)
        {
            clearVoice (voice);
            lanesStale = true;
        }
        else
            voice.stage = static_cast<int> (lanes.stage[lane]);
    }
}

} // namespace veksuite
