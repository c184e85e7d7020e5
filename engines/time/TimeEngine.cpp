/*
 * Sets up and sanitises a Time family engine. The constructor copies each row's default, which is
 * used when no values are given. prepare() clamps the sample rate and sizes every delay line from
 * it. It then clears all signal state, resets the phases and invalidates each cached design so the
 * first frame redesigns it. Last, it sets the product's latency and selects its frame, and without
 * a frame process() does nothing. refreshParameters() and mixCarefully() are the frame's helpers
 * for changed parameters and for a non-finite mix.
 */
#include "TimeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace veksuite
{

namespace
{
constexpr ProductId contrailId = 42, driftId = 48;

// Line lengths in samples: seconds of the longest delay a product reads, plus headroom.
int lineLength (double seconds, int headroom, double sampleRate)
{
    // Example: 2.2 s at 48000 Hz gives 105600 + 256 = 105856 samples; the floor of 8 only matters
    // for tiny products of seconds and rate.
    return std::max (8, static_cast<int> (seconds * sampleRate) + headroom);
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
    // These defaults stand in for the raw values whenever process() is handed a null pointer.
    for (int row = 0; row < descriptor.count; ++row)
        defaultValues[(std::size_t) row] = descriptor.specs[row].defaultValue;
}

void TimeEngine::prepare (double newSampleRate, int)
{
    // NaN or infinite rates fall back to 48000; finite ones are clamped, so 1e6 becomes 384000 and
    // 4000 becomes 8000.
    sampleRate = ! std::isfinite (newSampleRate) ? 48000.0 : std::clamp (newSampleRate, 8000.0, 384000.0);

    for (auto& line : longLines)
        line.allocate (lineLength (2.2, 256, sampleRate));
    for (auto& line : preLines)
        line.allocate (lineLength (0.3, 16, sampleRate));
    for (auto& line : tankLines)
        line.allocate (lineLength (0.4, 256, sampleRate));
    for (auto& line : shortLines)
        line.allocate (lineLength (0.06, 16, sampleRate));

    // Clearing follows allocation so the resized lines start silent. The short-line taps depend on
    // the new rate, so they are redesigned here.
    clearSignalStates();
    designShortLineTaps();
    // Forces the first frame to re-sanitise its parameters and recompute lfoStep.
    parametersChanged = true;
    lfoPhase = 0.0;
    shifterPhase = 0.0;
    lfoRotor.reset();
    shifterRotor.reset();
    // Sentinels no sanitised value is expected to equal, so each design check compares unequal on
    // the first frame and redesigns.
    designedCutoff = designedDecay = designedScale = designedShift = -1000.0f;
    designedAcceleration = designedDetune = designedOutputDb = -1000.0f;
    secondPhase = holdPhase = rotorSpeed = 0.0;
    doublerPhases.fill (0.0);
    shifterPhases.fill (0.0);
    // Restarts Relay's noise sequence from the same seed after every prepare.
    noiseState = 1;
    hilbert.prepare();

    for (int k = 0; k < tankLineCount; ++k)
    {
        modulationSin[(std::size_t) k] = std::sin (2.0 * timePi * 0.137 * k);
        modulationCos[(std::size_t) k] = std::cos (2.0 * timePi * 0.137 * k);
    }

    // Contrail's latency is 12 ms rounded up, so 576 samples at 48000 Hz. Drift's is a fixed 64
    // samples.
    if (product == contrailId)
        latency = static_cast<int> (std::ceil (0.012 * sampleRate));
    else if (product == driftId)
        latency = 64;
    else
        latency = 0;

    productFrame = frameFor (product);
    // Ids outside 31..48 yield no frame, which keeps running false.
    running = productFrame != nullptr;
}

void TimeEngine::clearSignalStates()
{
    forEachLine (*this, [] (DelayLine& line) { line.clear(); });
    tankStates.fill (0.0f);
    generalStates.fill (0.0f);
    heldPair = { 0.0f, 0.0f };
    latticeState = 0.0f;
    pendingTape = { 0.0f, 0.0f };
    pendingDrive = 1.0f;
    for (auto& states : phaserStates)
        states.fill (0.0f);
    phaserOutputs.fill (0.0f);
    hilbert.clear();
}

void TimeEngine::designDamping (float cutoff)
{
    designedCutoff = cutoff;
    dampingCached = dampingCoefficient (cutoff, sampleRate);
}

void TimeEngine::designOutputGain (float dB)
{
    designedOutputDb = dB;
    outputGain = std::pow (10.0, 0.05 * dB);
}

std::size_t TimeEngine::delayMemoryBytes() const
{
    std::size_t samples = 0;
    forEachLine (*this, [&samples] (const DelayLine& line) { samples += (std::size_t) line.length(); });
    return samples * sizeof (float);
}

TimeEngine::Frame TimeEngine::frameFor (ProductId productId)
{
    switch (productId)
    {
        case 31: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::cloister>>;
        case 32: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::tinsmith>>;
        case 33: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::coilbox>>;
        case 34: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::parlour>>;
        case 35: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::cathedral>>;
        case 36: return &TimeEngine::frame<&TimeEngine::haloLoop>;
        case 37: return &TimeEngine::frame<&TimeEngine::relay>;
        case 38: return &TimeEngine::frame<&TimeEngine::crosswind>;
        case 39: return &TimeEngine::frame<&TimeEngine::lattice>;
        case 40: return &TimeEngine::frame<&TimeEngine::reverb<&TimeEngine::aurora>>;
        case 41: return &TimeEngine::frame<&TimeEngine::choirloft>;
        case 42: return &TimeEngine::frame<&TimeEngine::contrail>;
        case 43: return &TimeEngine::frame<&TimeEngine::carousel>;
        case 44: return &TimeEngine::frame<&TimeEngine::whirl>;
        case 45: return &TimeEngine::frame<&TimeEngine::flicker>;
        case 46: return &TimeEngine::frame<&TimeEngine::panorama>;
        case 47: return &TimeEngine::frame<&TimeEngine::twinning>;
        case 48: return &TimeEngine::frame<&TimeEngine::drift>;
        default: return nullptr;
    }
}

// Finite values clamped to their rows, anything else the row default. The frame calls this only
// when the raw values differ (bit for bit) from the previous frame's, or after prepare().
void TimeEngine::refreshParameters (const float* raw)
{
    parametersChanged = true;
    // The raw bits are kept, not the clamped values, so rowsDiffer compares like with like on the
    // next frame.
    std::memcpy (previousRawValues.data(), raw, sizeof (float) * (std::size_t) descriptor.count);
    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        // A NaN or infinite row takes its default, while finite out-of-range rows are pinned to
        // the nearest bound.
        parameterSlots[(std::size_t) row] = std::isfinite (raw[row]) ? std::clamp (raw[row], rowSpec.minimum, rowSpec.maximum) : rowSpec.defaultValue;
    }
}

void TimeEngine::mixCarefully (StereoPair wet, StereoPair dry, float mix, float& left, float& right)
{
    if (! (std::isfinite (wet.left) && std::isfinite (wet.right)))
    {
        // A non-finite wet pair wipes every line and state so the product restarts from silence.
        // This frame then outputs the dry pair scaled by 1 - mix.
        clearSignalStates();
        wet = { 0.0f, 0.0f };
    }
    left = mixed (wet.left, dry.left, mix);
    right = mixed (wet.right, dry.right, mix);
}

} // namespace veksuite
