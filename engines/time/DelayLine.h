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
        writeIndex = 0;
    }

    void clear() { std::fill (buffer.begin(), buffer.end(), 0.0f); }

    int length() const { return size; }

    // The signal `delay` frames back, read before this frame's write (a delay of 1 is the
    // previous frame's sample). The delay is clamped to [1, length - 2].
    float read (double delay) const
    {
        const double d = std::clamp (delay, 1.0, static_cast<double> (size - 2));
        double position = writeIndex - d;
        if (position < 0.0)
            position += size;
        const int index = static_cast<int> (position); // position >= 0: truncation is floor
        const int next = index + 1 == size ? 0 : index + 1;
        const float fraction = static_cast<float> (position - index);
        return buffer[(std::size_t) index] + fraction * (buffer[(std::size_t) next] - buffer[(std::size_t) index]);
    }

    void write (float value)
    {
        buffer[(std::size_t) writeIndex] = value;
        if (++writeIndex == size)
            writeIndex = 0;
    }

    // All-pass with coefficient g on this line at `delay` samples: v = read - g x, x + g v is
    // stored (flushed, so an idle all-pass empties to exact zeros) and v is the output.
    float allPass (float input, double delay, float g)
    {
        const float v = read (delay) - g * input;
        write (flushTiny (input + g * v));
        return v;
    }

private:
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
};

} // namespace veksuite
