#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Reads back what the window server shows of a top-level window, native child windows (such as
// a hosted plug-in's editor) included. Returns an invalid image where that is not possible.
juce::Image captureWindow (juce::Component& window);

// A host application answers the window system's protocol errors itself (JUCE does so only for
// its own standalone applications; without it, a missing window-manager atom ends the process).
void tolerateWindowSystemErrors();
