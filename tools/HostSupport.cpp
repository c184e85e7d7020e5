#include "HostSupport.h"
#include "DemoProgramme.h"
#include "editor/Editor.h"

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr || ! juce::PNGImageFormat().writeImageToStream (image, *stream))
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

namespace juce
{
// JUCE's dispatcher of one pending message (Linux and Windows), the step of its own loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// JUCE's dispatch loop cannot run again once stopped (a tour snapshots many editors in one
// process), and its timed variant needs modal loops, which the plug-in is built without; so the
// timers and repaints are dispatched here for the given time.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

void playProgramme (juce::AudioProcessor& processor, double seconds)
{
    const auto programme = makeDemoProgramme (48000.0, seconds);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= programme.getNumSamples(); start += 512)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, programme, channel, start, 512);
        processor.processBlock (block, midi);
        midi.clear();
    }
}

juce::Image snapshotEditor (Processor& processor, int width)
{
    Editor editor (processor);
    editor.setSize (width, juce::roundToInt (width * editor.getDesignHeight() / 1100.0));
    runMessageLoop (400);
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
