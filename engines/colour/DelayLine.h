#pragma once

#include <algorithm>
#include <vector>

// A circular buffer per channel with one write index shared by both channels, read at whole or
// fractional delays (linear interpolation). Sized only by resize(), outside the audio thread.
namespace veksuite::colour
{

class DelayLine
{
public:
    void resize (int length)
    {
        for (auto& buffer : buffers)
            buffer.assign ((std::size_t) length, 0.0f);
        writeIndex = 0;
    }

    void clear()
    {
        for (auto& buffer : buffers)
            std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    int length() const { return static_cast<int> (buffers[0].size()); }

    void write (int channel, float x) { buffers[channel][(std::size_t) writeIndex] = x; }
    void advance() { writeIndex = writeIndex + 1 < length() ? writeIndex + 1 : 0; }

    // The sample written `delay` frames ago (0 <= delay < length).
    float readWhole (int channel, int delay) const
    {
        const int index = writeIndex - delay;
        return buffers[channel][(std::size_t) (index < 0 ? index + length() : index)];
    }

    // Between the samples `older` and older - 1 frames ago (1 <= older < length), `fraction` of
    // the way to the newer one: the fractional read at older - fraction, its position known.
    float readBetween (int channel, int older, double fraction) const
    {
        const int index = writeIndex - older < 0 ? writeIndex - older + length() : writeIndex - older;
        return interpolate (buffers[channel], { index, index + 1 < length() ? index + 1 : 0, fraction });
    }

    // Both channels read at position writeIndex - delay, interpolated linearly between neighbours;
    // the position is worked out once for the two.
    void readFractionalPair (double delay, float& left, float& right) const
    {
        const Position at = positionOf (delay);
        left = interpolate (buffers[0], at);
        right = interpolate (buffers[1], at);
    }

private:
    struct Position
    {
        int whole, next;
        double fraction;
    };

    Position positionOf (double delay) const
    {
        const int n = length();
        double position = writeIndex - delay;
        while (position < 0.0)
            position += n;
        while (position >= n)
            position -= n;
        const int whole = static_cast<int> (position);
        return { whole, whole + 1 < n ? whole + 1 : 0, position - whole };
    }

    static float interpolate (const std::vector<float>& buffer, const Position& at)
    {
        const float here = buffer[(std::size_t) at.whole];
        const float next = buffer[(std::size_t) at.next];
        // In double, so that neighbours of opposite sign near the float limit cannot overflow.
        return static_cast<float> (here + at.fraction * (static_cast<double> (next) - here));
    }

    std::vector<float> buffers[2];
    int writeIndex = 0;
};

} // namespace veksuite::colour
