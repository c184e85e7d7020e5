#pragma once

#include "TimePrimitives.h"

#include <vector>

// A float delay line with a linearly interpolated fractional read, and the all-pass built on one.
// The memory is sized by allocate() (called from prepare); reads and writes never allocate.
namespace veksuite
{

class DelayLine
{
public:
    // A zero-filled line of `length` samples (at least 4) with the write index at 0.
    void allocate (int length)
    {
        buffer.assign ((std::size_t) std::max (4, length), 0.0f);
        size = (int) buffer.size();
        longestDelay = size - 2;
        writeIndex = 0;
    }

    void clear() { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    int length() const { return size; }

    // A delay split once into whole samples back and the interpolation weight, for reads whose
    // delay stays put: clamped to [1, length - 2]; the read interpolates between the samples
    // `back` and `back - 1` frames old.
    struct Tap
    {
        int back = 1;
        float fraction = 0.0f;
    };

    Tap tapAt (double delay) const
    {
        const double d = ! (delay >= 1.0) ? 1.0 : (delay > longestDelay ? longestDelay : delay);
        // d rounded up, in double: adding and taking away 2^52 rounds d (below 2^31) to the
        // nearest whole number, one step up where that fell below d (a select, not a branch: a
        // delay swept across whole samples would make a branch unpredictable). A shorter chain
        // for reads that move every frame than a round trip through an int.
        constexpr double roundingShift = 4503599627370496.0;
        const double nearest = (d + roundingShift) - roundingShift;
        const double back = nearest + (nearest < d ? 1.0 : 0.0);
        Tap tap;
        tap.back = static_cast<int> (back);
        tap.fraction = static_cast<float> (back - d);
        return tap;
    }

    // The signal `delay` frames back, read before this frame's write (a delay of 1 is the
    // previous frame's sample), linearly interpolated.
    float read (double delay) const { return read (tapAt (delay)); }

    float read (Tap tap) const
    {
        int index = writeIndex - tap.back;
        if (index < 0)
            index += size;
        const int next = index + 1 == size ? 0 : index + 1;
        return buffer[(std::size_t) index] + tap.fraction * (buffer[(std::size_t) next] - buffer[(std::size_t) index]);
    }

    // The sample exactly `back` frames old (1 to length - 1), not interpolated: a whole-sample
    // read that stays exact even between neighbours whose difference overflows the float range.
    float sample (int back) const
    {
        const int index = writeIndex - back;
        return buffer[(std::size_t) (index < 0 ? index + size : index)];
    }

    void write (float value)
    {
        buffer[(std::size_t) writeIndex] = value;
        if (++writeIndex == size)
            writeIndex = 0;
    }

    // All-pass with coefficient g on this line at `delay` samples: v = read - g x, x + g v is
    // stored (flushed, so an idle all-pass empties to exact zeros) and v is the output.
    float allPass (float input, double delay, float g) { return allPass (input, tapAt (delay), g); }

    float allPass (float input, Tap tap, float g)
    {
        const float v = read (tap) - g * input;
        write (flushTiny (input + g * v));
        return v;
    }

private:
    std::vector<float> buffer;
    int size = 0;
    double longestDelay = 2.0;
    int writeIndex = 0;
};

} // namespace veksuite
