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

void CabinetConvolver::process (float left, float right, float& outLeft, float& outRight)
{
    // Each input sits at w and w + 2048, so the newest paddedLength inputs end at w + 2048.
    const int w = writeIndex;
    history[0][(std::size_t) w] = history[0][(std::size_t) (w + maxTaps)] = left;
    history[1][(std::size_t) w] = history[1][(std::size_t) (w + maxTaps)] = right;
    const int start = w + maxTaps + 1 - paddedLength;

    double sumLeft = 0.0, sumRight = 0.0;
    if (paddedLength > 0)
        dotProductPair (reversed.data(), history[0].data() + start, history[1].data() + start, paddedLength, sumLeft, sumRight);
    outLeft = static_cast<float> (sumLeft);
    outRight = static_cast<float> (sumRight);
    writeIndex = (w + 1) % maxTaps;
}

} // namespace veksuite
