#pragma once

#include "DynamicsEngine.h"

// The per-frame steps of the products whose filters follow only their parameters, inline so
// that each product's chain compiles into one straight run of lane arithmetic.
namespace veksuite
{

// Design a stage pair's sections at the engine's rate, one design for both lanes (section 2 stage;
// the right section's design is never needed), and hand changed coefficients to the pair. Inline,
// so that each product's re-design is specialised to its kinds and its coefficients reach the
// pair without a trip through memory.
inline void DynamicsEngine::designPairStage (int stage, int kind, double frequency, double q, double gainDb)
{
    auto& design = sections[(std::size_t) (2 * stage)];
    if (designSection (design, kind, frequency, q, gainDb, sampleRate))
        stagePairs[(std::size_t) stage].take (design);
}

// One stereo stage of sections, or one bell, filtering the previous one's output; the result is
// rounded to float, as the signal between stages is.
inline Lanes DynamicsEngine::passStage (int stage, Lanes signal)
{
    return roundedToFloat (stagePairs[(std::size_t) stage].filter (signal));
}

inline Lanes DynamicsEngine::passBell (int bell, Lanes signal)
{
    return roundedToFloat (bells[(std::size_t) bell].filter (signal));
}

// The first count bells in series, the signal kept in double between them and rounded to float
// once, by the caller. A rounding after every bell would put two conversions on the path from
// input to output of each bell, which for six or twelve bells decides the cost of the frame.
inline Lanes DynamicsEngine::passBellChain (int count, Lanes signal)
{
    for (int bell = 0; bell < count; ++bell)
        signal = bells[(std::size_t) bell].filter (signal);
    return signal;
}

} // namespace veksuite
