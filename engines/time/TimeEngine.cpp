#include "TimeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace veksuite
{

namespace
{
constexpr ProductId firstTimeProduct = 31, lastTimeProduct = 48;
constexpr ProductId contrailId = 42, driftId = 48;

// Line lengths in samples: seconds of the longest delay a product reads, plus headroom.
int lineLength (double seconds, int headroom, double sampleRate)
{
    return std::max (8, static_cast<int> (seconds * sampleRate) + headroom);
}

// Non-finite input becomes 0, and so does subnormal input, which would otherwise slow every
// line and state it passes through.
float sanitisedInput (float x)
{
    return std::isfinite (x) && std::fabs (x) >= std::numeric_limits<float>::min() ? x : 0.0f;
}

// The Mix blend; where a huge but finite pair overflows in float, the same blend in double
// (whose result lies between the two) keeps the output finite.
float mixed (float wet, float dry, float mix)
{
    const float out = (wet - dry) * mix + dry;
    if (std::isfinite (out))
        return out;
    return static_cast<float> ((static_cast<double> (wet) - dry) * mix + dry);
}
} // namespace

TimeEngine::TimeEngine (ProductId productId)
    : product (productId), descriptor (buildTimeDescriptor (productId))
{
    for (int row = 0; row < descriptor.count; ++row)
        defaultValues[(std::size_t) row] = descriptor.specs[row].defaultValue;
}

void TimeEngine::prepare (double newSampleRate, int)
{
    sampleRate = ! std::isfinite (newSampleRate) ? 48000.0 : std::clamp (newSampleRate, 8000.0, 384000.0);

    for (auto& line : longLines)
        line.allocate (lineLength (2.2, 256, sampleRate));
    for (auto& line : preLines)
        line.allocate (lineLength (0.3, 16, sampleRate));
    for (auto& line : tankLines)
        line.allocate (lineLength (0.4, 256, sampleRate));
    for (auto& line : shortLines)
        line.allocate (lineLength (0.06, 16, sampleRate));

    clearSignalStates();
    designShortLineTaps();
    parametersChanged = true;
    lfoPhase = 0.0;
    shifterPhase = 0.0;
    lfoRotor.reset();
    shifterRotor.reset();
    designedCutoff = designedDecay = designedScale = designedShift = -1000.0f;
    designedAcceleration = designedDetune = designedOutputDb = -1000.0f;
    secondPhase = holdPhase = rotorSpeed = 0.0;
    doublerPhases.fill (0.0);
    shifterPhases.fill (0.0);
    noiseState = 1;
    hilbert.prepare();

    for (int k = 0; k < tankLineCount; ++k)
    {
        modulationSin[(std::size_t) k] = std::sin (2.0 * timePi * 0.137 * k);
        modulationCos[(std::size_t) k] = std::cos (2.0 * timePi * 0.137 * k);
    }

    if (product == contrailId)
        latency = static_cast<int> (std::ceil (0.012 * sampleRate));
    else if (product == driftId)
        latency = 64;
    else
        latency = 0;

    prepared = true;
}

void TimeEngine::clearSignalStates()
{
    forEachLine (*this, [] (DelayLine& line) { line.clear(); });
    tankStates.fill (0.0f);
    generalStates.fill (0.0f);
    heldPair = { 0.0f, 0.0f };
    latticeState = 0.0f;
    for (auto& states : phaserStates)
        states.fill (0.0f);
    phaserOutputs.fill (0.0f);
    hilbert.clear();
}

float TimeEngine::dampingFor (float cutoff)
{
    if (cutoff != designedCutoff)
    {
        designedCutoff = cutoff;
        dampingCached = dampingCoefficient (cutoff, sampleRate);
    }
    return dampingCached;
}

double TimeEngine::outputGainFor (float dB)
{
    if (dB != designedOutputDb)
    {
        designedOutputDb = dB;
        outputGain = std::pow (10.0, 0.05 * dB);
    }
    return outputGain;
}

std::size_t TimeEngine::delayMemoryBytes() const
{
    std::size_t samples = 0;
    forEachLine (*this, [&samples] (const DelayLine& line) { samples += (std::size_t) line.length(); });
    return samples * sizeof (float);
}

void TimeEngine::process (float& left, float& right, const float* values)
{
    if (! prepared || product < firstTimeProduct || product > lastTimeProduct)
        return;

    // Finite values clamped to their rows, anything else the row default; only when the raw
    // values differ (bit for bit) from the previous frame's, or after prepare().
    const float* raw = values != nullptr ? values : defaultValues.data();
    const auto rowBytes = sizeof (float) * (std::size_t) descriptor.count;
    parametersChanged = parametersChanged || std::memcmp (raw, previousRawValues.data(), rowBytes) != 0;
    if (parametersChanged)
    {
        std::memcpy (previousRawValues.data(), raw, rowBytes);
        for (int row = 0; row < descriptor.count; ++row)
        {
            const auto& rowSpec = descriptor.specs[row];
            parameterSlots[(std::size_t) row] = std::isfinite (raw[row]) ? std::clamp (raw[row], rowSpec.minimum, rowSpec.maximum) : rowSpec.defaultValue;
        }
    }
    const float* p = parameterSlots.data();

    StereoPair dry { sanitisedInput (left), sanitisedInput (right) };
    StereoPair wet = dry;
    switch (product)
    {
        case 31: wet = reverb (dry, p, &TimeEngine::cloister); break;
        case 32: wet = reverb (dry, p, &TimeEngine::tinsmith); break;
        case 33: wet = reverb (dry, p, &TimeEngine::coilbox); break;
        case 34: wet = reverb (dry, p, &TimeEngine::parlour); break;
        case 35: wet = reverb (dry, p, &TimeEngine::cathedral); break;
        case 36: wet = haloLoop (dry, p); break;
        case 37: wet = relay (dry, p); break;
        case 38: wet = crosswind (dry, p); break;
        case 39: wet = lattice (dry, p); break;
        case 40: wet = reverb (dry, p, &TimeEngine::aurora); break;
        case 41: wet = choirloft (dry, p); break;
        case 42: wet = contrail (dry, dry, p); break;
        case 43: wet = carousel (dry, p); break;
        case 44: wet = whirl (dry, p); break;
        case 45: wet = flicker (dry, p); break;
        case 46: wet = panorama (dry, p); break;
        case 47: wet = twinning (dry, p); break;
        case 48: wet = drift (dry, dry, p); break;
        default: break;
    }

    // A state driven past the float range shows up here within one loop; start it afresh.
    if (! (std::isfinite (wet.left) && std::isfinite (wet.right)))
    {
        clearSignalStates();
        wet = { 0.0f, 0.0f };
    }

    const float mix = p[descriptor.count - 1];
    left = mixed (wet.left, dry.left, mix);
    right = mixed (wet.right, dry.right, mix);
    parametersChanged = false;
}

} // namespace veksuite
