/*
 * Builds the feedback network the chamber reverbs share. designChamber sets each line's loop,
 * diffuseInput runs each channel through an all-pass, readChamber reads and damps the lines,
 * feedChamber mixes them back with the input, and chamberOutput sums them into two channels. Per
 * frame the last three go in that order, because feedChamber and chamberOutput use the damped
 * outputs and the sum that readChamber leaves behind.
 */
#include "TimeEngine.h"

// Cloister: two input all-passes feeding an eight-line Householder feedback network, each line
// damped and given the gain that makes it fall 60 dB in the Decay time. The network itself is
// shared with Parlour (four lines) and Aurora (a pitch shifter in the loop).
namespace veksuite
{

namespace
{
constexpr float chamberInputGain = 0.3f, chamberOutputGain = 0.4f;
} // namespace

// Loops are reset only when loopsOutdated reports new decay or size. Line k gets (firstMs + k
// stepMs) x size, so Cloister's eight lines span 23 to 23 + 7 x 9.71 = 90.97 ms at size 1.
void TimeEngine::designChamber (int lines, double firstMs, double stepMs, const ReverbSettings& s)
{
    if (! loopsOutdated (s.decay, s.size))
        return;
    for (int k = 0; k < lines; ++k)
        setLoop (k, msToSamples ((firstMs + stepMs * k) * s.size, sampleRate), s.decay);
}

StereoPair TimeEngine::diffuseInput (StereoPair x, float g)
{
    return { shortLines[0].allPass (x.left, shortTap[0], g), shortLines[1].allPass (x.right, shortTap[1], g) };
}

template <int Lines>
float TimeEngine::readChamber (float coefficient, std::array<float, tankLineCount>& o)
{
    // Only the first Lines entries of o are filled, and the returned sum covers just those.
    std::array<float, Lines> reads;
    for (int k = 0; k < Lines; ++k)
        reads[(std::size_t) k] = tankLines[(std::size_t) k].read (loopTap[(std::size_t) k]);
    for (int k = 0; k < Lines; ++k)
        o[(std::size_t) k] = damp (tankStates[(std::size_t) k], reads[(std::size_t) k], coefficient);
    float sum = 0.0f;
    for (int k = 0; k < Lines; ++k)
        sum += o[(std::size_t) k];
    return sum;
}

template <int Lines>
void TimeEngine::feedChamber (const std::array<float, tankLineCount>& o, float sum, StereoPair x, float keep, float shimmer)
{
    // Householder mixing: each line loses 2/Lines of the sum. With eight lines that is a quarter
    // of the sum, and with four it is half.
    const float mixing = 2.0f * sum / static_cast<float> (Lines);
    std::array<float, Lines> feed;
    for (int k = 0; k < Lines; ++k)
    {
        // Even lines take the left input and negated shimmer, odd lines the right input and
        // positive shimmer.
        const float signedShimmer = k % 2 == 0 ? -shimmer : shimmer;
        const float input = k % 2 == 0 ? x.left : x.right;
        feed[(std::size_t) k] = loopGain[(std::size_t) k] * ((o[(std::size_t) k] - mixing) * keep + signedShimmer) + chamberInputGain * input;
    }
    for (int k = 0; k < Lines; ++k)
        tankLines[(std::size_t) k].write (feed[(std::size_t) k]);
}

template <int Lines>
StereoPair TimeEngine::chamberOutput (const std::array<float, tankLineCount>& o) const
{
    float left = 0.0f, right = 0.0f;
    // Even lines go left and odd lines go right, which needs an even line count.
    for (int k = 0; k < Lines; k += 2)
    {
        left += o[(std::size_t) k];
        right += o[(std::size_t) k + 1];
    }
    return { chamberOutputGain * left, chamberOutputGain * right };
}

// Explicit instantiations for the four-line and eight-line networks, so other files can call these
// templates at those sizes.
template float TimeEngine::readChamber<4> (float, std::array<float, tankLineCount>&);
template float TimeEngine::readChamber<8> (float, std::array<float, tankLineCount>&);
template void TimeEngine::feedChamber<4> (const std::array<float, tankLineCount>&, float, StereoPair, float, float);
template void TimeEngine::feedChamber<8> (const std::array<float, tankLineCount>&, float, StereoPair, float, float);
template StereoPair TimeEngine::chamberOutput<4> (const std::array<float, tankLineCount>&) const;
template StereoPair TimeEngine::chamberOutput<8> (const std::array<float, tankLineCount>&) const;

StereoPair TimeEngine::cloister (StereoPair input, const ReverbSettings& s, const float*)
{
    designChamber (8, 23.0, 9.71, s);
    const auto x = diffuseInput (input, s.diffusion);
    std::array<float, tankLineCount> o;
    const float sum = readChamber<8> (s.dampingCoefficient, o);
    // A keep of 1 and a shimmer of 0 give the plain Householder loop.
    feedChamber<8> (o, sum, x, 1.0f, 0.0f);
    return chamberOutput<8> (o);
}

} // namespace veksuite
