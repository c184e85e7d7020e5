#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Window maxima over a stream of peaks, for windows of up to `frames` recent values. Level j of
// the table holds, for every start time s, the maximum of the 2^j values s .. s + 2^j - 1, in a
// ring of `ringSize` slots (a power of two, at least `frames`): level j, time s is entry
// j * ringSize + (s mod ringSize). Slots of times not yet written read 0. Adding a value costs one
// step per level; the maximum of any window is two reads, whatever its length.
namespace veksuite
{

// The number of levels needed for windows of up to `frames` values: the widest span, 2^(levels-1),
// is at most `frames`.
inline std::size_t peakLevelsFor (std::size_t frames)
{
    std::size_t levels = 1;
    while ((std::size_t (2) << (levels - 1)) <= frames)
        ++levels;
    return levels;
}

// Stores the value of time `now` and completes, on every level, the span that ends with it.
inline void pushPeak (float* table, std::size_t ringSize, std::size_t levels, std::uint64_t now, float value)
{
    const std::uint64_t mask = ringSize - 1;
    float running = value; // the maximum of the span of the level below that ends at `now`
    table[now & mask] = running;
    for (std::size_t level = 1; level < levels; ++level)
    {
        const std::uint64_t start = now - ((std::uint64_t (1) << level) - 1);
        // Its first half is the span of the level below that starts where this one does.
        running = std::max (running, table[(level - 1) * ringSize + (start & mask)]);
        table[level * ringSize + (start & mask)] = running;
    }
}

// The level whose spans cover a window of `length` values in two overlapping reads: the largest
// j with 2^j <= length (length >= 1).
inline std::size_t peakLevelOfWindow (std::size_t length)
{
    return peakLevelsFor (length) - 1;
}

// The maximum of the `length` values from time `first` on (all already stored), with `level` =
// peakLevelOfWindow (length): the span at the window's start and the one ending at its end.
inline float peakOfWindow (const float* table, std::size_t ringSize, std::size_t level, std::uint64_t first, std::size_t length)
{
    const std::uint64_t mask = ringSize - 1;
    const float* spans = table + level * ringSize;
    const std::uint64_t lastStart = first + length - (std::uint64_t (1) << level);
    return std::max (spans[first & mask], spans[lastStart & mask]);
}

} // namespace veksuite
