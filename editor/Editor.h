#pragma once

#include "look/Look.h"
#include "spectrum/View.h"
#include "plugin/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

// The plug-in window: one control per parameter row in the product's titled sections, the
// preset buttons and bypass switch, the keyboard or spectrum view where the product has one, and
// the painted hardware front panel with its meters. Drawn in a 1100-wide design space and scaled.
class Editor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getDesignHeight() const { return designHeight; }

private:
    friend class Processor; // the preset and impulse-response flows keep their chooser here

    void timerCallback() override;
    juce::AffineTransform designTransform() const;
    void paintFrontPanel (juce::Graphics& g);
    void addParameterControls();
    void addButtons();

    Processor& owner;
    vekhardware::Look look;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    juce::ToggleButton bypassButton { "BYPASS" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" }, defaultButton { "DEFAULT" }, loadIrButton { "LOAD IR" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<vekspectrum::View> spectrumView;
    std::unique_ptr<juce::ResizableCornerComponent> cornerResizer;
    juce::Image backgroundTexture;
    juce::Image frontPanel; // everything but the meters, rendered at the window's pixel size
    float smoothedReduction = 0.0f;
    int designHeight = 600;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
