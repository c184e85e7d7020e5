#pragma once

#include "OnePole.h"

#include <cmath>

// The four-times oversampled waveshaper shared by the drive products, for both channels at once.
// Each frame the input is interpolated linearly from the previous one at k / 4 (k = 1..4), every
// point is shaped by the product's curve, smoothed by two cascaded one-pole low-passes at
// 0.42 fs (running at 4 fs) and the last point is kept: the output is the second filter's state.
namespace veksuite::colour
{

class DriveStage
{
public:
    void prepare (double sampleRate)
    {
        const double rate = 4.0 * sampleRate;
        smoothing.setCutoff (0.42 * sampleRate, rate);
        reset();
    }

    void reset()
    {
        for (int c = 0; c < 2; ++c)
            previous[c] = first[c] = second[c] = 0.0f;
    }

    // Replaces x (left, right) with the stage's output; curve maps a float to a float.
    template <typename Curve>
    void process (float (&x)[2], const Curve& curve)
    {
        processPoints (x, [&curve] (float (&points)[8]) {
            for (float& point : points) // eight independent curve evaluations
                point = curve (point);
        });
    }

    // The same with a shaper that maps all eight points of the frame in place at once (point k of
    // channel c at 2 k + c, k = 0..3 for the points at (k + 1) / 4).
    template <typename Shaper>
    void processPoints (float (&x)[2], const Shaper& shapeAll)
    {
        constexpr float weight[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
        float shaped[8];
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 2; ++c)
                shaped[2 * k + c] = previous[c] + (x[c] - previous[c]) * weight[k];
        shapeAll (shaped);

        // The states are flushed once per frame: four steps shrink a state by at most 0.52^4, so
        // one that was at least 1e-20 cannot reach the denormal range before its flush.
        // y += (1 - a) (x - y) as a y + (1 - a) x: the same in double precision up to its last
        // bit, with the product of the input off the chain that carries the state.
        const double step = smoothing.step, keep = 1.0 - step;
        double input[8];
        for (int i = 0; i < 8; ++i)
            input[i] = step * shaped[i];
        float f[2] = { first[0], first[1] }, s[2] = { second[0], second[1] };
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 2; ++c) // the two channels side by side
            {
                f[c] = static_cast<float> (keep * f[c] + input[2 * k + c]);
                s[c] = static_cast<float> (keep * s[c] + step * f[c]);
            }
        for (int c = 0; c < 2; ++c)
        {
            first[c] = flushed (f[c]);
            second[c] = flushed (s[c]);
            previous[c] = x[c];
            x[c] = second[c];
        }
    }

    // 0 when every state is finite, NaN otherwise (for the engine's guard).
    float zeroIfFinite() const
    {
        float sum = 0.0f;
        for (int c = 0; c < 2; ++c)
            sum += previous[c] * 0.0f + first[c] * 0.0f + second[c] * 0.0f;
        return sum;
    }

private:
    OnePoleCoefficient smoothing; // at 4 fs its cutoff limit is 1.8 fs, far above 0.42 fs
    float previous[2] {}, first[2] {}, second[2] {};
};

} // namespace veksuite::colour
