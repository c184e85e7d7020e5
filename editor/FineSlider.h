#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider whose drags move a tenth as far while Shift is held, for fine control; faders and knobs
// alike. Without Shift it drags as any JUCE slider does.
class FineSlider final : public juce::Slider
{
public:
    using juce::Slider::Slider;

    static constexpr double fineFactor = 0.1;

private:
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    // Pixels of mouse travel that move the value over its whole range in a normal drag.
    double pixelsForFullTravel() const;

    juce::Point<float> lastPosition;
};
