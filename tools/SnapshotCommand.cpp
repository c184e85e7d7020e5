#include "CommandLine.h"
#include "Commands.h"
#include "HostSupport.h"
#include "plugin/Processor.h"

// vek-host snapshot: renders the Editor of any ProductId to a PNG without a host, from the
// plug-in's shared code, after a couple of seconds of the demonstration programme have run
// through the Processor so that the meters and displays show live values.
namespace
{
constexpr const char* usage = "usage: vek-host snapshot --product <id> <out.png> [--width W]";
} // namespace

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
    playProgramme (processor, 2.0);

    const auto image = snapshotEditor (processor, width);
    if (! writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (line.positional[0])))
        return fail ("cannot write " + line.positional[0]);
    std::cout << "{ \"width\": " << image.getWidth() << ", \"height\": " << image.getHeight() << " }" << std::endl;
    return 0;
}
