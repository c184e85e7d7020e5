#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The hardware look of the editor: machined buttons, a lever bypass switch, vertical faders and
// knurled knobs, and the brushed-metal front plate rendered once into an image.
namespace vekhardware
{

class Look : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition, float minimumPosition,
                           float maximumPosition, juce::Slider::SliderStyle style, juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion, float startAngle,
                           float endAngle, juce::Slider& slider) override;
};

// The brushed-metal plate: an accent gradient, one brushing line per row, grain specks and a few
// scratches, drawn from a Random with the given seed so one seed always gives the same image.
juce::Image makeBackgroundTexture (int width, int height, juce::Colour accent, int seed);

} // namespace vekhardware
