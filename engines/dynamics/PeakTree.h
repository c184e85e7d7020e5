#pragma once

#include <algorithm>
#include <cstddef>

// An array-based binary maximum tree over `leaves` slots (a power of two): leaf j is entry
// leaves + j, every inner entry i holds the maximum of entries 2i and 2i + 1, entry 0 is unused.
// Both operations cost O(log leaves).
namespace veksuite
{

// Stores a value in one leaf and refreshes the maxima on the way to the root.
inline void setPeakLeaf (float* tree, std::size_t leaves, std::size_t slot, float value)
{
    std::size_t node = leaves + slot;
    tree[node] = value;
    for (node >>= 1; node >= 1; node >>= 1)
        tree[node] = std::max (tree[2 * node], tree[2 * node + 1]);
}

// The maximum of the leaves first..last (inclusive), or 0 for an empty range (first > last), by
// the bottom-up walk. It always climbs every level, without branches on the data, so its cost is
// the same for every range: log2(leaves) + 1 steps.
inline float peakOfRange (const float* tree, std::size_t leaves, std::size_t first, std::size_t last)
{
    float peak = 0.0f;
    std::size_t lo = first + leaves, hi = last + leaves + 1; // the half-open node range [lo, hi)
    for (std::size_t span = leaves; span > 0; span >>= 1)
    {
        const bool open = lo < hi;
        peak = std::max (peak, open && (lo & 1) ? tree[lo] : 0.0f);
        peak = std::max (peak, open && (hi & 1) ? tree[hi - 1] : 0.0f);
        lo = (lo + 1) >> 1; // past a taken left edge, then up
        hi >>= 1;           // before a taken right edge, then up
    }
    return peak;
}

} // namespace veksuite
