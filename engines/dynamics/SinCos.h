#pragma once

#include "Lanes.h"

// Sine and cosine of both lanes in double precision (within 2 units in the last place of
// std::sin and std::cos), for angles 0 .. pi: a section's w0 = 2 pi f / sampleRate with f at most
// half the rate. Branch-free, so several sections' angles are evaluated side by side.
namespace veksuite
{

struct SinCosLanes
{
    Lanes sin, cos;
};

inline SinCosLanes sinCos (Lanes angle)
{
    // n = round(angle / (pi/2)), 0 .. 2, by the shifter trick; r = angle - n pi/2 with pi/2 split
    // in three parts whose products with n are exact, so r keeps its accuracy near pi/2 too.
    const Lanes shifter = 6755399441055744.0; // 1.5 * 2^52
    const Lanes n = (angle * 0.63661977236758134308 + shifter) - shifter;
    const Lanes r = ((angle - n * 1.57079632673412561417) - n * 6.07710050630396597660e-11) - n * 2.02226624879595063154e-21;

    // Taylor series on |r| <= pi/4: sin to r^17, cos to r^18; the first omitted terms are below
    // 2e-19 relative.
    const Lanes z = r * r;
    const Lanes sinTail = ((((((((z * (1.0 / 355687428096000.0) - (1.0 / 1307674368000.0)) * z + (1.0 / 6227020800.0)) * z - (1.0 / 39916800.0)) * z
                              + (1.0 / 362880.0)) * z - (1.0 / 5040.0)) * z + (1.0 / 120.0)) * z - (1.0 / 6.0)));
    const Lanes cosTail = (((((((z * (-1.0 / 6402373705728000.0) + (1.0 / 20922789888000.0)) * z - (1.0 / 87178291200.0)) * z + (1.0 / 479001600.0)) * z
                             - (1.0 / 3628800.0)) * z + (1.0 / 40320.0)) * z - (1.0 / 720.0)) * z + (1.0 / 24.0));
    const Lanes s = r + r * z * sinTail;
    const Lanes c = (1.0 - z * 0.5) + z * z * cosTail;

    // Quadrants 0, 1, 2: (sin, cos) = (s, c), (c, -s), (-s, -c). With even = 1 - n (1, 0, -1) and
    // odd = n (2 - n) (0, 1, 0) the choice is exact arithmetic: products with 0 and +-1.
    const Lanes even = 1.0 - n;
    const Lanes odd = n * (2.0 - n);
    return { even * s + odd * c, even * c - odd * s };
}

} // namespace veksuite
