#pragma once

#include <juce_graphics/juce_graphics.h>

// The product panel's colours follow the accent: dark text and lightened section fills on light
// accents, ivory text and darkened fills on dark ones.
namespace vekhardware
{

inline bool isLightAccent (juce::Colour accent) { return accent.getPerceivedBrightness() > 0.6f; }

inline juce::Colour panelTextColour (juce::Colour accent)
{
    return isLightAccent (accent) ? juce::Colour (0xff1c2524) : juce::Colours::ivory;
}

inline juce::Colour sectionFillColour (juce::Colour accent)
{
    return isLightAccent (accent) ? accent.interpolatedWith (juce::Colours::white, 0.22f)
                                  : accent.interpolatedWith (juce::Colour (0xff111c20), 0.35f);
}

// All editor text is the default sans-serif in bold.
inline juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

} // namespace vekhardware
