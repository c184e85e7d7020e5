#include "InstrumentEngine.h"

#include <algorithm>
#include <cmath>

namespace veksuite
{

InstrumentEngine::InstrumentEngine (ProductId productId)
    : product (productId), descriptor (buildInstrumentDescriptor (productId))
{
}

void InstrumentEngine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    pitchBend = 0.0;
}

void InstrumentEngine::process (float& left, float& right, const float*)
{
    // Until the voices are built the instrument is silent.
    left = right = 0.0f;
}

void InstrumentEngine::noteOn (int, float)
{
}

void InstrumentEngine::noteOff (int)
{
}

void InstrumentEngine::allNotesOff()
{
}

void InstrumentEngine::setPitchBend (float semitones)
{
    pitchBend = std::isfinite (semitones) ? std::clamp (static_cast<double> (semitones), -maxPitchBend, maxPitchBend) : 0.0;
}

} // namespace veksuite
