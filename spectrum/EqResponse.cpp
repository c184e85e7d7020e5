/*
 * Maps each equaliser product id to the draggable nodes of its display, and computes its complex
 * frequency response by chaining biquad sections built with the engine's own designSection.
 * responseAt evaluates every section at z = e^(-j 2 pi f / fs) and multiplies it into one running
 * product h, then applies an output gain and, for several products, a dry/wet blend toward unity.
 * For each product, nodesFor and responseAt read the same row indices, so dragging a node moves
 * exactly the parameters its curve is drawn from. A change to a product's row layout has to be
 * made in both switches.
 */
#include "EqResponse.h"

#include "engines/dynamics/BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace vekspectrum
{

namespace
{
constexpr double pi = 3.14159265358979323846;
using Complex = std::complex<double>;
using veksuite::HighPass;
using veksuite::HighShelf;
using veksuite::LowShelf;
using veksuite::Peak;

// Fixed band centres. Products 15 and 17 multiply them by a shared frequency row, and product 16
// uses them as they are.
const float lancetCentres[6] = { 60, 180, 540, 1600, 4800, 12000 };
const float mosaicCentres[12] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
const float tidewaterCentres[4] = { 120, 600, 2800, 9000 };

// A level in dB as a linear factor, in float.
Complex gain (float db) { return static_cast<double> (std::pow (10.0f, 0.05f * db)); }

Complex withMix (Complex h, float percent)
{
    const double m = percent * 0.01f;
    // The blend is complex, not a blend of magnitudes, so where h is phase-shifted the mix can dip
    // below both paths.
    return (1.0 - m) + m * h;
}
} // namespace

// The node fields are, in order, gainRow, frequencyRow, qRow, frequencyHz, frequencyScale and
// gainScale, and -1 means the node does not drive that row. An unknown id returns an empty vector,
// and the View then shows no nodes.
std::vector<EqNode> nodesFor (int productId)
{
    std::vector<EqNode> nodes;
    switch (productId)
    {
        // Nodes 1 and 3 share frequency rows 2 and 5 with nodes 0 and 2, but scale them by 1.8 and
        // 1.3 and invert the gain. This mirrors the -p[1] and -p[4] shelves in responseAt, so each
        // dot sits at its shelf's corner and shows the cut.
        case 11: nodes = { { 0, 2, -1, 80, 1.0f, 1 }, { 1, 2, -1, 80, 1.8f, -1 }, { 3, 5, 6, 8000, 1.0f, 1 }, { 4, 5, -1, 8000, 1.3f, -1 } }; break;
        // The first node holds its gain at 0 dB and moves only the high-pass corner. The fixed 110
        // Hz and 9 kHz frequencies match the shelf constants in responseAt.
        case 12: nodes = { { -1, 0, -1, 20, 1.0f, 1 }, { 1, -1, -1, 110, 1.0f, 1 }, { 3, 2, 4, 1000, 1.0f, 1 }, { 5, -1, -1, 9000, 1.0f, 1 } }; break;
        case 13: nodes = { { 1, 0, 2, 10000, 1.0f, 1 } }; break;
        case 14: nodes = { { -1, 0, 3, 25, 1.0f, 1 }, { 2, 1, -1, 80, 1.0f, 1 } }; break;
        case 15:
            // Every band's frequency is row 6 times its centre and its Q is row 7, so dragging any
            // one node's frequency moves all six bands together.
            for (int k = 0; k < 6; ++k)
                nodes.push_back ({ k, 6, 7, lancetCentres[k], lancetCentres[k], 1 });
            break;
        case 16:
            // No Q row here, because responseAt derives each band's Q from its gain.
            for (int k = 0; k < 12; ++k)
                nodes.push_back ({ k, -1, -1, mosaicCentres[k], 1.0f, 1 });
            break;
        case 17:
            // As with product 15, the frequency (row 4) and Q (row 5) are shared by all four
            // bands.
            for (int k = 0; k < 4; ++k)
                nodes.push_back ({ k, 4, 5, tidewaterCentres[k], tidewaterCentres[k], 1 });
            break;
        // Nodes 0 and 1 drive the mid shelves (rows 0 and 1), and nodes 2 and 3 drive the side
        // shelves (rows 2 and 3). Both pairs share frequency rows 4 and 5, so the View draws the
        // side pair 7 pixels lower to keep them apart.
        case 18: nodes = { { 0, 4, -1, 180, 1.0f, 1 }, { 1, 5, -1, 6000, 1.0f, 1 }, { 2, 4, -1, 180, 1.0f, 1 }, { 3, 5, -1, 6000, 1.0f, 1 } }; break;
        default: break;
    }
    return nodes;
}

// h is multiplied in place, so successive calls build the cascade product. Each call designs a
// fresh section, so nothing is kept between frequencies.
void sectionResponse (double sampleRate, Complex& h, Complex z, int kind, double frequency, double q, double gainDb)
{
    // Design a section exactly as the engine does, then evaluate (b0 + b1 z + b2 z^2) / (1 + a1 z + a2 z^2).
    // An unknown kind leaves the fresh section's unity coefficients.
    veksuite::BiquadSection section;
    veksuite::designSection (section, kind, frequency, q, gainDb, sampleRate);
    h *= (section.b0 + section.b1 * z + section.b2 * z * z) / (1.0 + section.a1 * z + section.a2 * z * z);
}

std::complex<double> responseAt (int productId, const float* p, double f, double fs, const float* bandGains, int curve)
{
    // The unit delay at frequency f. At f = 1000 and fs = 48000 its angle is about -0.131 rad.
    const Complex z = std::polar (1.0, -2.0 * pi * f / fs);
    Complex h = 1.0;
    auto section = [&] (int kind, double frequency, double q, double gainDb) { sectionResponse (fs, h, z, kind, frequency, q, gainDb); };

    switch (productId)
    {
        case 11:
            // Row 0 boosts a low shelf at row 2, and row 1 cuts a wider shelf at 1.8 times that
            // frequency. A peak and a high shelf pair up the same way, and row 7 is the output
            // gain in dB.
            section (LowShelf, p[2], 0.7, p[0]);
            section (LowShelf, 1.8 * p[2], 0.55, -p[1]);
            section (Peak, p[5], p[6], p[3]);
            section (HighShelf, 1.3 * p[5], 0.65, -p[4]);
            return h * gain (p[7]);
        case 12:
            section (HighPass, p[0], 0.707, 0.0);
            section (LowShelf, 110.0, 0.7, p[1]);
            section (Peak, p[2], p[4], p[3]);
            section (HighShelf, 9000.0, 0.7, p[5]);
            // Row 7 is the mix percent, and it is applied after the output gain.
            return withMix (h * gain (p[6]), p[7]);
        case 13:
            section (HighShelf, p[0], p[2], p[1]);
            return withMix (h * gain (p[3]), p[4]);
        case 14:
            section (HighPass, p[0], p[3], 0.0);
            section (LowShelf, p[1], 0.8, p[2]);
            return withMix (h * gain (p[4]), p[5]);
        case 15:
            for (int k = 0; k < 6; ++k)
                section (Peak, p[6] * lancetCentres[k], p[7], p[k]);
            return h;
        case 16:
            for (int k = 0; k < 12; ++k)
                section (Peak, mosaicCentres[k], 1.1 + 0.09 * std::abs (p[k]), p[k]);
            return h * gain (p[12]);
        case 17:
            for (int k = 0; k < 4; ++k)
                section (Peak, p[4] * tidewaterCentres[k], p[5], curve == 1 && bandGains != nullptr ? bandGains[k] : p[k]);
            return withMix (h, p[7]);
        case 18:
            // Curve 0 reads the mid gains in rows 0 and 1, and curve 1 reads the side gains in
            // rows 2 and 3.
            section (LowShelf, p[4], 0.7, curve == 0 ? p[0] : p[2]);
            section (HighShelf, p[5], 0.7, curve == 0 ? p[1] : p[3]);
            return withMix (h * gain (p[6]), p[7]);
        default:
            // Unknown products draw a flat 0 dB line.
            return 1.0;
    }
}

int curveCount (int productId)
{
    return productId == 17 || productId == 18 ? 2 : 1;
}

} // namespace vekspectrum
