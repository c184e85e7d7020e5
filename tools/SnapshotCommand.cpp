#include "CommandLine.h"
#include "Commands.h"
#include "DemoProgramme.h"
#include "editor/Editor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// vek-host snapshot: renders the Editor of any ProductId to a PNG without a host, from the
// plug-in's shared code, after a couple of seconds of the demonstration programme have run
// through the Processor so that the meters and displays show live values.
namespace
{
constexpr const char* usage = "usage: vek-host snapshot --product <id> <out.png> [--width W]";

void feedProgramme (Processor& processor, double seconds)
{
    const auto programme = makeDemoProgramme (48000.0, seconds);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= programme.getNumSamples(); start += 512)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, programme, channel, start, 512);
        processor.processBlock (block, midi);
    }
}

// Lets the message loop run (timers included) for a while.
void runMessageLoop (int milliseconds)
{
    juce::Timer::callAfterDelay (milliseconds, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();
}
} // namespace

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

int runSnapshot (const juce::StringArray& arguments)
{
    const CommandLine line (arguments, { "--product", "--width" });
    if (line.error.isNotEmpty() || line.positional.size() != 1 || ! line.options.containsKey ("--product"))
        return fail (usage);
    const int productId = line.options["--product"].getIntValue();
    const int width = line.options.getValue ("--width", "1100").getIntValue();
    if (! line.options["--product"].containsOnly ("0123456789") || productId > 62)
        return fail ("--product must be a ProductId from 0 to 62");
    if (width < 100 || width > 4000)
        return fail ("--width must be between 100 and 4000");

    Processor processor (productId);
    processor.prepareToPlay (48000.0, 512);
    feedProgramme (processor, 2.0);

    Editor editor (processor);
    editor.setSize (width, juce::roundToInt (width * editor.getDesignHeight() / 1100.0));
    runMessageLoop (400);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (! writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (line.positional[0])))
        return fail ("cannot write " + line.positional[0]);
    std::cout << "{ \"width\": " << image.getWidth() << ", \"height\": " << image.getHeight() << " }" << std::endl;
    return 0;
}
