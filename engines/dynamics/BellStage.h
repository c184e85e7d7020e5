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
    // Coefficients, the same in both lanes: y = direct x + m (a1 s1 - a2 s2), the states' updates below.
    Lanes a1 = 1.0, a2 = 0.0, a3 = 0.0, m = 0.0, direct = 1.0;
    Lanes s1 = 0.0, s2 = 0.0;
    double frequency = -1.0, q = -1.0, gainDb = -999.0, sampleRate = -1.0, g = 0.0;

    // The design of a cookbook Peak: frequency within 5 Hz .. 0.45 fs, q within 0.2 .. 20, and
    // nothing recomputed when the clamped design equals the cached one.
    void design (double centre, double bandwidthQ, double gain, double fs)
    {
        const double f = std::min (std::max (5.0, centre), 0.45 * fs);
        bandwidthQ = std::clamp (bandwidthQ, 0.2, 20.0);
        if (f == frequency && bandwidthQ == q && gain == gainDb && fs == sampleRate)
            return;
        if (f != frequency || fs != sampleRate)
            g = std::tan (3.14159265358979323846 * f / fs); // the prewarped centre, kept while only Q or gain move
        frequency = f, q = bandwidthQ, gainDb = gain, sampleRate = fs;

        const double A = gain == 0.0 ? 1.0 : std::pow (10.0, gain / 40.0);
        const double k = 1.0 / (bandwidthQ * A);
        const double c1 = 1.0 / (1.0 + g * (g + k)), c2 = g * c1, c3 = g * c2;
        const double mix = k * (A * A - 1.0); // 0 at 0 dB: the bell passes its input exactly
        a1 = c1, a2 = c2, a3 = c3, m = mix, direct = 1.0 + mix * c2;
    }

    // One sample of both lanes; the two states of a lane flush to 0 together below 1e-25.
    Lanes filter (Lanes x)
    {
        const Lanes v3 = x - s2;
        const Lanes v1 = a1 * s1 + a2 * v3;
        const Lanes v2 = s2 + a2 * s1 + a3 * v3;
        const Lanes y = direct * x + m * (a1 * s1 - a2 * s2);
        Lanes states[2] = { v1 * 2.0 - s1, v2 * 2.0 - s2 };
        flushTogether (states, 2);
        s1 = states[0];
        s2 = states[1];
        return y;
    }
};

} // namespace veksuite
