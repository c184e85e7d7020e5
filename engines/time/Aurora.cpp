#include "TimeEngine.h"

#include <cmath>

// Aurora: Cloister's eight-line network with a two-tap pitch shifter in the loop. The mean of
// the damped line outputs is shifted by the Shift row and fed back into the lines with
// alternating sign, weighted by Shimmer feedback.
namespace veksuite
{

StereoPair TimeEngine::aurora (StereoPair input, const ReverbSettings& s, const float* p)
{
    designChamber (8, 23.0, 9.71, s);
    const auto x = diffuseInput (input, s.diffusion);
    std::array<float, tankLineCount> o;
    const float sum = readChamber<8> (s.dampingCoefficient, o);

    // Two taps half a 60 ms window apart sweep through the left pre line; a raised-cosine
    // crossfade hides each tap's jump back.
    const float shift = p[0], feedback = p[2];
    const double window = 0.06 * sampleRate, offset = 0.002 * sampleRate;
    if (shift != designedShift)
    {
        designedShift = shift;
        shifterStep = (1.0 - std::pow (2.0, shift / 12.0)) / window;
    }
    shifterPhase += shifterStep;
    wrapPhase (shifterPhase);
    const double crossfadeCos = shifterRotor.follow (shifterPhase, shifterStep).cos;

    const double otherPhase = shifterPhase < 0.5 ? shifterPhase + 0.5 : shifterPhase + 0.5 - 1.0;
    const float a = preLines[0].read (std::max (1.0, shifterPhase * window + offset));
    const float b = preLines[0].read (std::max (1.0, otherPhase * window + offset));
    const float w = static_cast<float> (0.5 - 0.5 * crossfadeCos);
    const float shifted = b * (1.0f - w) + a * w;
    preLines[0].write (sum / 8.0f);

    feedChamber<8> (o, sum, x, 1.0f - feedback, feedback * shifted);
    return chamberOutput<8> (o);
}

} // namespace veksuite
