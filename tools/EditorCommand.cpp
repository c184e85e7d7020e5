#include "Commands.h"
#include "HostSupport.h"
#include "PluginLoader.h"
#include "WindowCapture.h"

#include <juce_gui_basics/juce_gui_basics.h>

// vek-host editor: opens the plug-in's own editor through the VST3 interface in a real window,
// as a DAW does, lets it paint, and writes a picture of the window.
namespace
{
// A bare top-level window holding the plug-in's editor, sized to it.
struct HostWindow : juce::Component
{
    explicit HostWindow (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setBounds (40, 40, editor.getWidth(), editor.getHeight());
        addToDesktop (0);
        setVisible (true);
    }
};
} // namespace

int runEditor (const juce::StringArray& arguments)
{
    if (arguments.size() != 2)
        return fail ("usage: vek-host editor <bundle> <out.png>");
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return fail ("no display to open a window on (run under X, or Xvfb)");

    juce::String error;
    auto loaded = loadPreparedPlugin (arguments[0], error);
    if (loaded.instance == nullptr)
        return fail (error);
    auto& plugin = *loaded.instance;
    playProgramme (plugin, 2.0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    juce::Image picture;
    tolerateWindowSystemErrors();
    {
        HostWindow window (*editor);
        runMessageLoop (1500);
        picture = captureWindow (window);
        window.removeChildComponent (editor.get());
    }
    editor.reset();
    plugin.releaseResources();

    if (! picture.isValid())
        return fail ("could not read the window back from the display");
    if (! writePng (picture, juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1])))
        return fail ("cannot write " + arguments[1]);
    std::cout << "{ \"width\": " << picture.getWidth() << ", \"height\": " << picture.getHeight() << " }" << std::endl;
    return 0;
}
