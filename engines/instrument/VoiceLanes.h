#pragma once

#include "Voice.h"

// The sixteen voices side by side, one lane per voice (lane i is voice i): what the instruments
// rendered in lanes keep per voice, as arrays, so that one loop over the lanes runs on the
// vector unit. A free voice's lane has stage 0 and gain 0.
namespace veksuite
{

constexpr int laneCount = 16;
using LaneValues = double[laneCount];

struct alignas (64) VoiceLanes
{
    // The envelope (stage as a number, 0 = free; level as its float value), velocity, seconds
    // since the start, pan gains, this frame's envelope x velocity and sample.
    alignas (64) LaneValues stage {}, envelope {}, velocity {}, time {}, panLeft {}, panRight {}, gain {}, sample {};
    // Exponential decays stepped by one multiplication per frame, each at a rate shared by all
    // voices (so one factor per decay).
    alignas (64) LaneValues decay[5] {};
    // Bronze: the four operators' phases and increments, operator 4's last output.
    alignas (64) LaneValues phase[4] {}, increment[4] {}, feedback {};
    // Satin Keys: each mode as a unit vector (cos, sin), its per-frame turn and whether it sounds.
    alignas (64) LaneValues modeCos[4] {}, modeSin[4] {}, stepCos[4] {}, stepSin[4] {}, audible[4] {};
};

// The envelope's per-frame values, the same for every voice.
struct EnvelopeSteps
{
    double attackStep, decayCoefficient, releaseFactor, sustain;
};

struct EnvelopeStep
{
    double level, stage;
    bool ended; // a release that has fallen below 1e-5: the voice stops and sounds no more
};

// One frame of each envelope stage from a level (a float value), rounded to float: the attack
// rises linearly to 1, the decay approaches the sustain level, the release falls.
inline double attackLevel (double level, const EnvelopeSteps& steps)
{
    return static_cast<float> (level + steps.attackStep);
}

inline double decayLevel (double level, const EnvelopeSteps& steps)
{
    return static_cast<float> (level + static_cast<float> (steps.sustain - level) * steps.decayCoefficient);
}

inline double releaseLevel (double level, const EnvelopeSteps& steps)
{
    return static_cast<float> (level * steps.releaseFactor);
}

// Where the stages end: the attack at 1, the decay within 1e-5 of the sustain level, the
// release (and the voice) below 1e-5.
inline bool attackEnds (double level) { return level >= 1.0; }
inline bool decayEnds (double level, double sustain) { return std::abs (static_cast<double> (static_cast<float> (level - sustain))) < static_cast<double> (1e-5f); }
inline bool releaseEnds (double level) { return level < static_cast<double> (1e-5f); }

// One frame of the envelope for every stage at once, without branches, so that a loop over
// lanes runs it in vector lanes; stage 0 (a free lane) stays at level 0.
inline EnvelopeStep envelopeStep (double level, double stage, const EnvelopeSteps& steps)
{
    const double sustain = steps.sustain;
    const double rising = attackLevel (level, steps), falling = decayLevel (level, steps), released = releaseLevel (level, steps);
    const bool risen = stage == Attack && attackEnds (rising);
    const bool settled = stage == Decay && decayEnds (falling, sustain);
    const double next = stage == Attack ? (risen ? 1.0 : rising)
                      : stage == Decay ? (settled ? sustain : falling)
                      : stage == Sustain ? sustain
                      : stage == Release ? released
                                         : 0.0;
    return { next, risen ? double (Decay) : settled ? double (Sustain) : stage, stage == Release && releaseEnds (released) };
}

} // namespace veksuite
