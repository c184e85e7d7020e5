/*
 * Shift-drags move the value by a tenth of the pointer's travel since the previous event, counted
 * as a proportion of the slider length and clamped to 0..1; other drags go to juce::Slider.
 */
#include "FineSlider.h"

void FineSlider::mouseDown (const juce::MouseEvent& event)
{
    lastPosition = event.position;
    juce::Slider::mouseDown (event);
}

void FineSlider::mouseDrag (const juce::MouseEvent& event)
{
    const auto moved = event.position - lastPosition;
    // Updated on every drag, so pressing Shift mid-drag measures from the last event and not from
    // the press.
    lastPosition = event.position;
    if (! event.mods.isShiftDown() || ! isEnabled())
    {
        juce::Slider::mouseDrag (event);
        return;
    }

    // Knobs turn with rightward and upward travel, faders follow vertical travel.
    const double travel = isRotary() ? (double) (moved.x - moved.y) : (double) -moved.y;
    // Example: on a 200-pixel fader, 20 pixels upward adds 0.1 × 20 / 200 = 0.01 of the length.
    const double proportion = valueToProportionOfLength (getValue()) + fineFactor * travel / pixelsForFullTravel();
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)), juce::sendNotificationSync);
}

double FineSlider::pixelsForFullTravel() const
{
    if (isRotary())
        return (double) getMouseDragSensitivity();
    const double extent = std::abs (getPositionOfValue (getMinimum()) - getPositionOfValue (getMaximum()));
    return extent > 1.0 ? extent : 1.0;
}
