#include "plugin/Processor.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

// An instrument played through the Processor with its real engine: notes from the host's MIDI
// buffer and from the on-screen keyboard, the sustain pedal and the pitch wheel.
namespace
{
constexpr double rate = 48000.0;

// Chapel reduced to its 8 ft drawbar: each note a pure sine of 0.23 x velocity before the
// polyphonic scale (0.35), Output (-9 dB) and the centre pan.
class PureOrgan : public ::testing::Test
{
protected:
    Processor processor { 60 };
    juce::MidiBuffer midi;
    std::vector<float> left;
    const double noteLevel = 0.23 * 0.35 * std::pow (10.0, -9.0 / 20.0) * std::sqrt (0.5);

    void SetUp() override
    {
        for (const char* id : { "draw16", "draw513", "draw4", "draw223", "draw2", "draw135", "draw113", "draw1", "percussion", "leakage", "depth" })
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
        }
        processor.prepareToPlay (rate, 512);
    }

    // Renders blocks of 512 frames; the MIDI buffer goes with the first block.
    std::size_t render (int blocks)
    {
        const auto first = left.size();
        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return first;
    }

    double levelAt (std::size_t start, double frequency) const { return std::abs (analysis::dftAt (left, start, 16384, frequency, rate)); }

    bool silentFrom (std::size_t start) const
    {
        return std::all_of (left.begin() + (std::ptrdiff_t) start, left.end(), [] (float x) { return x == 0.0f; });
    }
};
} // namespace

TEST_F (PureOrgan, KeyboardAndMidiNotesSoundAndReleaseTogether)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100);
    processor.keyboardState.noteOn (1, 67, 1.0f);
    const auto held = render (50) + 4800;
    EXPECT_NEAR (levelAt (held, 440.0 * std::exp2 (-9.0 / 12.0)), noteLevel, 1e-3 * noteLevel);
    EXPECT_NEAR (levelAt (held, 440.0 * std::exp2 (-2.0 / 12.0)), noteLevel, 1e-3 * noteLevel);

    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    processor.keyboardState.noteOff (1, 67, 0.0f);
    render (20); // the 25 ms release is over well within 10 ms of falling below 1e-5
    EXPECT_TRUE (silentFrom (left.size() - 4800));
}

TEST_F (PureOrgan, SustainPedalHoldsReleasedNotesUntilLifted)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 20);
    const auto held = render (60) + 9600;
    EXPECT_NEAR (levelAt (held, 440.0), noteLevel, 1e-3 * noteLevel);

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    render (20);
    EXPECT_TRUE (silentFrom (left.size() - 4800));
}

TEST_F (PureOrgan, PitchWheelAtTheTopRaisesAboutTwoSemitones)
{
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    render (80);
    const double measured = analysis::measureFrequency (left, 4800, 493.9, rate);
    EXPECT_NEAR (analysis::cents (measured, 440.0), 200.0 * 8191.0 / 8192.0, 0.1);
}
