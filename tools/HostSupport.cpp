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

void runMessageLoop (int milliseconds)
{
    juce::Timer::callAfterDelay (milliseconds, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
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
