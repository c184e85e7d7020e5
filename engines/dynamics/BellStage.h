#pragma once

#include "Lanes.h"

#include <algorithm>
#include <cmath>

// A peaking bell realised as a trapezoidal state-variable filter: the same transfer function as
// the cookbook Peak section (both are the bilinear transform, prewarped at the centre, of
// (s^2 + s A/Q + 1) / (s^2 + s / (A Q) + 1)), but its states stay bounded when the design jumps
// from frame to frame, where a transposed direct form's states can be pumped without limit by
// a high, broad bell whose centre and gain are automated at random.
namespace veksuite
{

struct BellStage
{
    // Coefficients, the same in both lanes. With c1 = 1 / (1 + g (g + k)), c2 = g c1, c3 = g c2
    // and m = k (A^2 - 1), the filter's band-pass node is v1 = c1 s1 + c2 (x - s2), the output
    // x + m v1, and the states advance as s1 <- 2 v1 - s1, s2 <- s2 + 2 (c2 s1 + c3 (x - s2)).
    // The products are folded into the coefficients below once per design, not per sample.
    Lanes direct = 1.0, fromS1 = 0.0, fromS2 = 0.0;       // y = direct x + fromS1 s1 - fromS2 s2
    Lanes keepS1 = 1.0, twiceC2 = 0.0, twiceC3 = 0.0;    // state updates
    Lanes s1 = 0.0, s2 = 0.0;
    double frequency = -1.0, q = -1.0, gainDb = -999.0, sampleRate = -1.0, g = 0.0;
    double requestedCentre = -1.0, requestedQ = -1.0; // the arguments before clamping

    // The design of a cookbook Peak: frequency within 5 Hz .. 0.45 fs, q within 0.2 .. 20, and
    // nothing recomputed when the arguments, or the clamped design, equal the cached ones.
    void design (double centre, double bandwidthQ, double gain, double fs)
    {
        if (centre == requestedCentre && bandwidthQ == requestedQ && gain == gainDb && fs == sampleRate)
            return;
        requestedCentre = centre, requestedQ = bandwidthQ;
        const double f = std::min (std::max (5.0, centre), 0.45 * fs);
        bandwidthQ = std::clamp (bandwidthQ, 0.2, 20.0);
        if (f == frequency && bandwidthQ == q && gain == gainDb && fs == sampleRate)
            return;
        if (f != frequency || fs != sampleRate)
            g = std::tan (3.14159265358979323846 * f / fs); // the prewarped centre, kept while only Q or gain move
        frequency = f, q = bandwidthQ, gainDb = gain, sampleRate = fs;

        // A = 10^(gain / 40) as one exponential (cheaper than pow, equal within rounding).
        const double A = gain == 0.0 ? 1.0 : std::exp (gain * (2.302585092994045684 / 40.0));
        const double k = 1.0 / (bandwidthQ * A);
        const double c1 = 1.0 / (1.0 + g * (g + k)), c2 = g * c1, c3 = g * c2;
        const double mix = k * (A * A - 1.0); // 0 at 0 dB: the bell passes its input exactly
        direct = 1.0 + mix * c2, fromS1 = mix * c1, fromS2 = mix * c2;
        keepS1 = 2.0 * c1 - 1.0, twiceC2 = 2.0 * c2, twiceC3 = 2.0 * c3;
    }

    // One sample of both lanes; the two states of a lane flush to 0 together below 1e-25.
    Lanes filter (Lanes x)
    {
        const Lanes v3 = x - s2;
        const Lanes y = direct * x + (fromS1 * s1 - fromS2 * s2);
        Lanes states[2] = { keepS1 * s1 + twiceC2 * v3, s2 + (twiceC2 * s1 + twiceC3 * v3) };
        flushTogether (states, 2);
        s1 = states[0];
        s2 = states[1];
        return y;
    }
};

} // namespace veksuite
