#include "ColourEngine.h"

#include <cmath>

// The tape path of Spindle and Keepsake: both channels write into the tape, the dry pair is read
// at the latency and the wet pair at the latency modulated by wow (0.8 Hz) and flutter (7.3 Hz).
namespace veksuite
{

void ColourEngine::readTape (Frame& frame, float depth)
{
    constexpr double twoPi = 2.0 * 3.14159265358979323846;
    const double wobble = std::sin (twoPi * 0.8 * lfoClock) + 0.15 * std::sin (twoPi * 7.3 * lfoClock);
    const double delay = latency + 0.001 * sampleRate * depth * wobble;
    for (int c = 0; c < 2; ++c)
    {
        tape.write (c, frame.wet[c]);
        frame.dry[c] = tape.readWhole (c, latency);
    }
    tape.readFractionalPair (delay, frame.wet[0], frame.wet[1]);
    tape.advance();
}

} // namespace veksuite
