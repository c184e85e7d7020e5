#include "ColourEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace veksuite
{

ColourEngine::ColourEngine (ProductId productId)
    : product (productId), parameterCount (buildColourDescriptor (productId).count)
{
    const auto descriptor = buildColourDescriptor (productId);
    for (int row = 0; row < parameterCount; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        minimumValues[(std::size_t) row] = rowSpec.minimum;
        maximumValues[(std::size_t) row] = rowSpec.maximum;
        defaultValues[(std::size_t) row] = previousRawValues[(std::size_t) row] = parameterSlots[(std::size_t) row] = rowSpec.defaultValue;
    }
    gainFromDb.fill (std::numeric_limits<float>::quiet_NaN());
    configure (sampleRate);
}

void ColourEngine::prepare (double newSampleRate, int)
{
    configure ((std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0);
    if (product == 53 && boxwood.impulseResponse().empty())
        boxwood.setImpulseResponse (defaultCabinetResponse (sampleRate));
}

// Everything prepare() does apart from the cabinet response: also run at construction, so that
// process() before prepare() works at 48 kHz.
void ColourEngine::configure (double newSampleRate)
{
    sampleRate = newSampleRate;
    secondsPerFrame = 1.0 / sampleRate;
    tape.resize (static_cast<int> (0.12 * sampleRate) + 4);
    drive.prepare (sampleRate);
    switch (product)
    {
        case 21:
        case 23: latency = static_cast<int> (0.004 * sampleRate); break;
        case 50:
        case 51: latency = static_cast<int> (0.03 * sampleRate); break;
        default: latency = 0; break;
    }
    resetSignalState();
    prepareOwnProduct();
    lfoClock = 0.0;
    parametersMoved = true;
}

void ColourEngine::resetSignalState()
{
    drive.reset();
    for (auto& blocker : dcBlockers)
        blocker = {};
    for (auto& channel : filters)
        channel = {};
}

// Whether the raw values differ (bit for bit) from the previous frame's: the one check a frame
// makes while the knobs are still, so it stays inline and branch-free over the rows.
bool ColourEngine::parametersDiffer (const float* raw) const
{
    std::uint32_t differingBits = 0;
    for (std::size_t row = 0; row < (std::size_t) parameterCount; ++row)
    {
        std::uint32_t now, before;
        std::memcpy (&now, raw + row, sizeof (now));
        std::memcpy (&before, &previousRawValues[row], sizeof (before));
        differingBits |= now ^ before;
    }
    return differingBits != 0;
}

// Non-finite values become the row default, finite ones are clamped to the row range.
void ColourEngine::sanitise (const float* raw)
{
    std::memcpy (previousRawValues.data(), raw, sizeof (float) * (std::size_t) parameterCount);
    for (std::size_t row = 0; row < (std::size_t) parameterCount; ++row)
        parameterSlots[row] = std::isfinite (raw[row]) ? std::clamp (raw[row], minimumValues[row], maximumValues[row]) : defaultValues[row];
    parametersMoved = true;
}

// Whether every filter, drive and DC-blocker state is finite: x * 0 is 0 only for finite x, and
// a sum of zeros cannot overflow.
bool ColourEngine::statesFinite() const
{
    float sum = drive.zeroIfFinite();
    for (int c = 0; c < 2; ++c)
    {
        const auto& f = filters[c];
        const auto& b = dcBlockers[c];
        sum += f.pre * 0.0f + f.mid * 0.0f + f.post * 0.0f + b.previousInput * 0.0f + b.previousOutput * 0.0f;
    }
    return sum == 0.0f;
}

void ColourEngine::process (float& left, float& right, const float* values)
{
    const float* raw = values != nullptr ? values : defaultValues.data();
    if (parametersDiffer (raw))
        sanitise (raw);
    const float* p = parameterSlots.data();

    const float inLeft = std::isfinite (left) ? left : 0.0f;
    const float inRight = std::isfinite (right) ? right : 0.0f;

    lfoClock += secondsPerFrame;
    if (lfoClock > 1000.0)
        lfoClock -= 1000.0;

    Frame frame { { inLeft, inRight }, { inLeft, inRight } };
    switch (product)
    {
        case 21: processSpindle (frame, p); break;
        case 22: processCapstan (frame, p); break;
        case 23: processKeepsake (frame, p); break;
        case 24: processCinder (frame, p); break;
        case 25: processLodestone (frame, p); break;
        case 26: processThrottle (frame, p); break;
        case 27: processFang (frame, p); break;
        case 28: processBramble (frame, p); break;
        case 29: processOrigami (frame, p); break;
        case 52: processAnvil (frame, p); break;
        case 54: processBedrock (frame, p); break;
        case 30: gritMill.process (frame.wet[0], frame.wet[1], p, noise); break;
        case 49: lumen.process (frame.wet[0], frame.wet[1], p); break;
        case 50: plumbline.process (frame.wet[0], frame.wet[1], p, frame.dry[0], frame.dry[1]); break;
        case 51: cantor.process (frame.wet[0], frame.wet[1], p, frame.dry[0], frame.dry[1]); break;
        case 53: boxwood.process (frame.wet[0], frame.wet[1], p, parametersMoved); break;
        default: break; // products still to come pass their input through
    }
    parametersMoved = false;

    // Extreme input can push a state past the float range; such states restart from silence. A
    // non-finite state spoils the output within a few frames, which are silenced meanwhile.
    if (++framesSinceStateCheck == stateCheckInterval)
    {
        framesSinceStateCheck = 0;
        if (! statesFinite())
            resetSignalState();
    }
    for (float& wet : frame.wet)
        wet = std::isfinite (wet) ? wet : 0.0f;

    // Output acts on the wet signal only; Mix blends towards the (latency-aligned) dry pair.
    const float gain = decibelGain (parameterCount - 2);
    const float mix = p[parameterCount - 1];
    left = (frame.wet[0] * gain - frame.dry[0]) * mix + frame.dry[0];
    right = (frame.wet[1] * gain - frame.dry[1]) * mix + frame.dry[1];
}

void ColourEngine::setImpulseResponse (const std::vector<float>& samples)
{
    boxwood.setImpulseResponse (samples);
}

// Only the product in use sizes and clears its delay lines and states.
void ColourEngine::prepareOwnProduct()
{
    switch (product)
    {
        case 30: gritMill.prepare (sampleRate); break;
        case 49: lumen.prepare (sampleRate); break;
        case 50: plumbline.prepare (sampleRate); break;
        case 51: cantor.prepare (sampleRate); break;
        case 53: boxwood.prepare (sampleRate); break;
        default: break;
    }
}

} // namespace veksuite
