#pragma once

#include <array>
#include <vector>

// Boxwood's direct-form convolution: up to 2048 taps per channel over a 2048-sample history of
// each channel, summed in double precision, without latency. Taps are kept reversed as doubles
// and each history twice over (a mirrored ring), so that the newest n inputs are always one
// contiguous run and the dot product is a plain vector loop; the loop runs on the widest vector
// unit the processor offers, chosen once at run time.
namespace veksuite
{

// The two dot products sum(taps[m] * a[m]) and sum(taps[m] * b[m]) over n values (n a multiple of
// 8), in double precision, on the vector unit picked for this processor.
void dotProductPair (const double* taps, const float* a, const float* b, int n, double& sumA, double& sumB);

// Every version of dotProductPair this processor can run, the portable one first (for tests).
using DotProductPairKernel = void (*) (const double*, const float*, const float*, int, double&, double&);
std::vector<DotProductPairKernel> dotProductPairKernels();

class CabinetConvolver
{
public:
    static constexpr int maxTaps = 2048;

    // At most the first 2048 taps; an empty response becomes the unit tap. Clears the histories.
    void setTaps (const std::vector<float>& taps);
    const std::vector<float>& taps() const { return response; }
    // Both histories to silence, the write index to 0.
    void clear();

    // Writes one frame into the histories and returns the two convolution sums (as floats).
    // Inline, as the one call of Boxwood's frame around the dot products.
    void process (float left, float right, float& outLeft, float& outRight)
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
        writeIndex = (w + 1) & (maxTaps - 1); // maxTaps is a power of two
    }

private:
    std::vector<float> response;
    // Reversed taps, zero-padded at the front to a multiple of the widest vector (8 doubles).
    alignas (64) std::array<double, maxTaps> reversed {};
    int paddedLength = 0;
    alignas (64) std::array<std::array<float, 2 * maxTaps>, 2> history {};
    int writeIndex = 0;
};

} // namespace veksuite
