/*
 * Loads taps into the convolver's reversed, zero-padded double array and then resets the
 * histories, so a new response never meets old input.
 */
#include "CabinetConvolver.h"

#include <algorithm>

namespace veksuite
{

void CabinetConvolver::setTaps (const std::vector<float>& taps)
{
    if (taps.empty())
        response.assign (1, 1.0f);
    else
        response.assign (taps.begin(), taps.begin() + std::min<std::size_t> (taps.size(), maxTaps));

    const int n = (int) response.size();
    // Example: 100 taps pad to 104, with the first tap at index 103.
    paddedLength = (n + 7) / 8 * 8;
    reversed.fill (0.0);
    for (int j = 0; j < n; ++j)
        reversed[(std::size_t) (paddedLength - 1 - j)] = response[(std::size_t) j];
    clear();
}

void CabinetConvolver::clear()
{
    for (auto& ring : history)
        ring.fill (0.0f);
    writeIndex = 0;
}

} // namespace veksuite
