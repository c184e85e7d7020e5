#pragma once

#include "TimeEngine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// The frame every Time product runs: parameter check, input sanitising, the product's step,
// then Mix. Each product's source instantiates it with its own step, so the step is inlined
// into its frame and the frame costs only what a product needs.
namespace veksuite
{

// Non-finite input becomes 0, and so does subnormal input, which would otherwise slow every
// line and state it passes through. NaN fails both comparisons.
inline float sanitisedInput (float x)
{
    const float magnitude = std::fabs (x);
    return magnitude >= std::numeric_limits<float>::min() && magnitude <= std::numeric_limits<float>::max() ? x : 0.0f;
}

// True when any of the first `count` values differs bit for bit from its previous copy. Rows
// are compared four at a time, as two 64-bit words; the last group ends at the last row and may
// overlap the group before it, so nothing past `count` is read. (Fewer than four rows: one at a
// time.)
inline bool rowsDiffer (const float* raw, const float* previous, int count)
{
    constexpr int group = 4;
    std::uint64_t difference = 0;
    const auto compare = [&] (int first, int rows) {
        std::uint64_t a[2] = {}, b[2] = {};
        std::memcpy (a, raw + first, sizeof (float) * (std::size_t) rows);
        std::memcpy (b, previous + first, sizeof (float) * (std::size_t) rows);
        difference |= (a[0] ^ b[0]) | (a[1] ^ b[1]);
    };
    if (count < group)
    {
        compare (0, count);
        return difference != 0;
    }
    for (int first = 0; first < count - group; first += group)
        compare (first, group);
    compare (count - group, group);
    return difference != 0;
}

inline float blend (float wet, float dry, float mix)
{
    return (wet - dry) * mix + dry;
}

template <auto Step>
void TimeEngine::frame (float& left, float& right, const float* values)
{
    const float* raw = values != nullptr ? values : defaultValues.data();
    if (parametersChanged || rowsDiffer (raw, previousRawValues.data(), descriptor.count))
        refreshParameters (raw);
    const float* p = parameterSlots.data();

    StereoPair dry { sanitisedInput (left), sanitisedInput (right) };
    StereoPair wet;
    if constexpr (std::is_same_v<decltype (Step), DelayingStep>)
        wet = (this->*Step) (dry, dry, p);
    else
        wet = (this->*Step) (dry, p);

    // One test covers both channels: the sum of the blends is finite only if both are (or the
    // sum alone overflows, which the careful path also handles).
    const float mix = p[descriptor.count - 1];
    const float outLeft = blend (wet.left, dry.left, mix), outRight = blend (wet.right, dry.right, mix);
    if (std::isfinite (outLeft + outRight))
    {
        left = outLeft;
        right = outRight;
    }
    else
    {
        mixCarefully (wet, dry, mix, left, right);
    }
    parametersChanged = false;
}

} // namespace veksuite
