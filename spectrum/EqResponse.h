#pragma once

#include <complex>
#include <vector>

// The equaliser products' magnitude responses, evaluated analytically from the same section
// designs the Dynamics engine filters with, and the draggable nodes of each product's display.
namespace vekspectrum
{

struct EqNode
{
    int gainRow;          // row whose value times gainScale is the node's gain in dB; -1: fixed at 0 dB
    int frequencyRow;     // row whose value times frequencyScale is its frequency; -1: frequencyHz
    int qRow;             // row the mouse wheel scales; -1: none
    float frequencyHz;    // fixed (or nominal) frequency
    float frequencyScale;
    float gainScale;
};

// The nodes of ProductIds 11..18; no nodes for any other product.
std::vector<EqNode> nodesFor (int productId);

// Multiplies h by one section's response at z = e^(-j omega) (Audio EQ Cookbook designs; the
// frequency is kept within 5 Hz .. 0.45 fs and q within 0.2 .. 20).
void sectionResponse (double sampleRate, std::complex<double>& h, std::complex<double> z, int kind, double frequency, double q, double gainDb);

// The product's response at frequency f from the current row values. curve selects Tidewater's
// range (0) or active (1, from bandGains) response and Janus's mid (0) or side (1) response.
std::complex<double> responseAt (int productId, const float* values, double frequency, double sampleRate, const float* bandGains, int curve);

// How many curves a product draws: two for Tidewater and Janus, one otherwise.
int curveCount (int productId);

} // namespace vekspectrum
