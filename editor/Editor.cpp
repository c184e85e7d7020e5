/*
 * Builds and draws the plugin window for one product. The constructor reads the processor's
 * descriptor and creates a slider and a caption for each parameter row, the preset, default and
 * bypass buttons, and, for some ids, a keyboard, a spectrum view or an impulse-response button.
 * Every child but the corner resizer is laid out in a fixed design coordinate space and scaled by
 * one transform in resized, so the window stays a scaled picture of the design. paint caches the
 * static front panel in an image for each window size and pixel scale, then draws meters and the
 * waveform over it. A 30 Hz timer smooths the gain-reduction reading and triggers each repaint.
 */
#include "Editor.h"
#include "FineSlider.h"
#include "look/Meters.h"
#include "look/PanelLayout.h"
#include "look/PanelColours.h"
#include "look/ProductPanel.h"

#include <cmath>

namespace
{
// Only ids 55..62 count, matching the instrument catalogue's table. These products get the
// keyboard and the wooden rails.
bool isInstrument (int productId) { return productId >= 55 && productId <= 62; }

// The rows each product draws as vertical faders; every other row is a rotary knob.
bool isFaderRow (int productId, int row)
{
    // Indices are row positions in the product's descriptor, so the ranges must follow the
    // catalogue's row order. For example, case 60 spans rows 5..13, Chapel's nine drawbars, and
    // case 61 spans rows 7..12, Thunderbox's six level rows. Any product not listed draws only
    // knobs.
    switch (productId)
    {
        case 6: return row <= 1;
        case 9: return row == 0 || row == 3;
        case 10: return row >= 2 && row <= 4;
        case 15: return row <= 5;
        case 16: return row <= 12;
        case 17: return row <= 3;
        case 60: return row >= 5 && row <= 13;
        case 61: return row >= 7 && row <= 12;
        default: return false;
    }
}

// Where the corner resizer sits: inside the frame, clear of the screw in the window's corner.
PanelRect resizerRect (int designHeight) { return { 1046, designHeight - 31, 16, 16 }; }
} // namespace

// Order matters here. designHeight must be known before the background texture and the resize
// limits are set, and all children must exist before setSize triggers the first resized, which
// places them.
Editor::Editor (Processor& processor)
    : juce::AudioProcessorEditor (processor), owner (processor)
{
    // These colours go to the editor's shared look, which the children use. Each slider later
    // overrides its own text box colours.
    look.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffeee7d3));
    look.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff242825));
    look.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff71716a));
    look.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffeee7d3));
    look.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff282c29));
    look.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff73736c));
    setLookAndFeel (&look);

    const auto& descriptor = owner.descriptor;
    // The height depends on the product and its rows. The width is a fixed design width, and
    // everything below is sized in that space.
    designHeight = designHeightFor (owner.productId, descriptor);
    // The texture is made once, at design size, tinted by the product's accent. Its last argument
    // varies with the product id.
    backgroundTexture = vekhardware::makeBackgroundTexture (designWidth, designHeight, juce::Colour (descriptor.accent), owner.productId * 1249);

    addParameterControls();
    addButtons();

    // The keyboard draws from and plays into the processor's keyboardState. Its range of MIDI
    // notes 24..96 sets how many white keys resized must fit.
    if (isInstrument (owner.productId))
    {
        keyboard = std::make_unique<juce::MidiKeyboardComponent> (owner.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
        keyboard->setAvailableRange (24, 96);
        keyboard->setLowestVisibleKey (36);
        addAndMakeVisible (*keyboard);
    }

    // Ids 11..18 are the Garnet through Janus equalisers in the dynamics catalogue.
    if (owner.productId >= 11 && owner.productId <= 18)
    {
        spectrumView = std::make_unique<vekspectrum::View> (owner);
        addAndMakeVisible (*spectrumView);
    }

    // The width limits, 990..1650, and the height limits, 0.9 to 1.5 times designHeight, are
    // bounded in turn by the fixed design aspect ratio, so a drag changes both axes together.
    setResizable (true, false);
    cornerResizer = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    addAndMakeVisible (*cornerResizer);
    setResizeLimits (990, (int) (0.9 * designHeight), 1650, (int) (1.5 * designHeight));
    getConstrainer()->setFixedAspectRatio ((double) designWidth / designHeight);
    setSize (designWidth, designHeight);
    // Each tick runs timerCallback, which repaints the whole editor.
    startTimerHz (30);
}

// The timer stops first so no callback repaints during teardown. The look-and-feel is cleared
// before the look member it points at is destroyed.
Editor::~Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    backgroundTexture = {};
    frontPanel = {};
    spectrumView.reset(); // ends any parameter gesture it still holds
}

// Creates one slider and one caption per descriptor row and pushes both onto parallel vectors, so
// index row in sliders, captions and the layout's rects all refer to the same row.
void Editor::addParameterControls()
{
    const auto& descriptor = owner.descriptor;
    const auto textColour = vekhardware::panelTextColour (juce::Colour (descriptor.accent));

    for (int row = 0; row < descriptor.count; ++row)
    {
        const auto& rowSpec = descriptor.specs[row];
        // The style depends on isFaderRow, so a product's faders follow its row indices.
        auto slider = std::make_unique<FineSlider> (isFaderRow (owner.productId, row) ? juce::Slider::LinearVertical
                                                                                        : juce::Slider::RotaryHorizontalVerticalDrag,
                                                      juce::Slider::TextBoxBelow);
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 115, 25);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff232b2b));
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::ivory);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff78827a));
        // The suffix is a space followed by the row's unit, so an empty unit leaves just the
        // space.
        slider->setTextValueSuffix (juce::String (" ") + rowSpec.unit);
        slider->setName (rowSpec.label);
        slider->setTooltip (juce::String (rowSpec.label) + ": Shift-drag for fine control; double-click resets; type in the value box.");
        // Double-clicking resets to the row's default, and JUCE also resets on a single click with
        // Alt held.
        slider->setDoubleClickReturnValue (true, rowSpec.defaultValue, juce::ModifierKeys::altModifier);
        slider->setWantsKeyboardFocus (true);
        slider->setBufferedToImage (true); // repainted only when it moves, not on every meter tick
        addAndMakeVisible (*slider);
        // The attachment binds the slider to the tree parameter named by the row's id and takes
        // the slider's range and value from that parameter. The row's own minimum and maximum are
        // not read here.
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (owner.parameters, rowSpec.id, *slider));
        sliders.push_back (std::move (slider));

        // Captions use the text colour derived from the accent, while slider text stays ivory on
        // its own dark box.
        auto caption = std::make_unique<juce::Label>();
        caption->setText (rowSpec.label, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
        caption->setFont (juce::Font (13.0f, juce::Font::bold));
        caption->setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (*caption);
        captions.push_back (std::move (caption));
    }
}

// Save and load pass the editor itself to the processor. Default calls resetToDefaults directly.
void Editor::addButtons()
{
    for (auto* button : { &saveButton, &loadButton, &defaultButton })
        addAndMakeVisible (*button);
    saveButton.onClick = [this] { owner.savePreset (*this); };
    loadButton.onClick = [this] { owner.loadPreset (*this); };
    defaultButton.onClick = [this] { owner.resetToDefaults(); };

    addAndMakeVisible (bypassButton);
    bypassButton.setColour (juce::ToggleButton::textColourId, vekhardware::panelTextColour (juce::Colour (owner.descriptor.accent)));
    // The attachment keeps the toggle and the tree's "bypass" parameter in step both ways.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (owner.parameters, "bypass", bypassButton);

    // Only product 53 shows this button. Its click handler is set for every product, but a hidden
    // button receives no clicks.
    if (owner.productId == 53)
        addAndMakeVisible (loadIrButton);
    loadIrButton.onClick = [this] { owner.loadImpulseResponse (*this); };
}

// The raw reduction is read atomically from the processor and folded into the previous smoothed
// value on each 30 Hz tick.
void Editor::timerCallback()
{
    smoothedReduction = meters::smoothReduction (smoothedReduction, owner.reductionMeter.load());
    repaint();
}

void Editor::resized()
{
    // Emptying the cached panel makes its size differ from any layer, so the next paint renders it
    // again at the new size.
    frontPanel = {};
    // Every child lives in design coordinates and is scaled as a whole, texts and value boxes
    // included, so the window at any size is the design picture at that size.
    const float sx = (float) getWidth() / (float) designWidth, sy = (float) getHeight() / (float) designHeight;
    const auto scale = juce::AffineTransform::scale (sx, sy);
    // Each child gets its design rectangle as bounds and the window scale as a transform. At 1.5
    // times the design size, a button at x 770 appears at x 1155.
    auto place = [&scale] (juce::Component& component, PanelRect design) {
        component.setBounds (design.x, design.y, design.width, design.height);
        component.setTransform (scale);
    };

    place (saveButton, { 770, 35, 75, 28 });
    place (loadButton, { 855, 35, 75, 28 });
    place (defaultButton, { 940, 35, 95, 28 });
    place (bypassButton, { 905, 79, 130, 28 });
    place (loadIrButton, { 740, 79, 145, 28 });
    if (spectrumView != nullptr)
        place (*spectrumView, { 55, 120, 990, 240 });
    if (keyboard != nullptr)
    {
        // Notes 24..96 hold 43 white keys (six octaves of 7, plus the top C), and the keyboard's
        // untransformed width is its design width of 1000, so each key is about 23.3 design units
        // wide.
        place (*keyboard, { 50, designHeight - 105, 1000, 75 });
        // Keys wide enough for the whole available range to fill the keyboard's width.
        int whiteKeys = 0;
        for (int note = keyboard->getRangeStart(); note <= keyboard->getRangeEnd(); ++note)
            whiteKeys += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
        keyboard->setKeyWidth ((float) keyboard->getWidth() / (float) whiteKeys);
    }

    // The layout is computed per call from the product and descriptor. It must return a control
    // rect and a caption rect for every row, since both are indexed up to sliders.size().
    const auto layout = computePanelLayout (owner.productId, owner.descriptor);
    for (std::size_t row = 0; row < sliders.size(); ++row)
    {
        place (*sliders[row], layout.controlRects[row]);
        place (*captions[row], layout.captionRects[row]);
    }

    // The resizer is dragged in window pixels, so it gets a scaled rectangle rather than a transform.
    const auto corner = resizerRect (designHeight);
    // The design rect is 16 by 16 at x 1046 and y designHeight - 31. At a scale of 1.5 it becomes
    // 24 by 24 at x 1569.
    cornerResizer->setBounds (juce::Rectangle<float> ((float) corner.x, (float) corner.y, (float) corner.width, (float) corner.height)
                                  .transformedBy (scale).toNearestInt());
}

// This is the same scale resized applies to children, mapping design units to component pixels.
juce::AffineTransform Editor::designTransform() const
{
    return juce::AffineTransform::scale ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight);
}

void Editor::paint (juce::Graphics& g)
{
    // The front panel changes only with the window's size: it is rendered once per size and
    // pixel scale, and each repaint draws it and then the live meters over it.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int layerWidth = juce::roundToInt ((float) getWidth() * pixelScale), layerHeight = juce::roundToInt ((float) getHeight() * pixelScale);
    if (frontPanel.getWidth() != layerWidth || frontPanel.getHeight() != layerHeight)
    {
        // The image is RGB with no alpha because the panel covers the whole window. The value 1 is
        // the least allowed, so a zero-sized window still gets a valid image.
        frontPanel = juce::Image (juce::Image::RGB, std::max (1, layerWidth), std::max (1, layerHeight), false, juce::SoftwareImageType());
        juce::Graphics layer (frontPanel);
        // This transform maps component pixels to layer pixels, and paintFrontPanel then adds the
        // design transform on top.
        layer.addTransform (juce::AffineTransform::scale ((float) layerWidth / (float) getWidth(), (float) layerHeight / (float) getHeight()));
        paintFrontPanel (layer);
    }
    // Drawing the layer into local bounds undoes the pixel-scale enlargement.
    g.drawImage (frontPanel, getLocalBounds().toFloat());

    const auto& descriptor = owner.descriptor;
    juce::Graphics::ScopedSaveState saved (g);
    // The meters and the cabinet name are drawn in design units from here on. The save state
    // restores the graphics state when paint returns.
    g.addTransform (designTransform());

    std::array<float, Processor::waveformLength> samples;
    // The write count is taken as the slot of the oldest sample, so the copy runs from oldest to
    // newest. With a length of 4 and a count of 6 it reads slots 2, 3, 0 and 1. Samples are loaded
    // one by one with relaxed order, and the writer is not held off meanwhile.
    const auto oldest = owner.waveformWriteCount.load (std::memory_order_relaxed);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = owner.waveform[(oldest + i) % Processor::waveformLength].load (std::memory_order_relaxed);
    // The samples pointer refers to the local array and is valid only for the paintPanelMeters
    // call.
    const vekhardware::PanelReadings readings { meters::levelDb (owner.inputPeak.load()), meters::levelDb (owner.outputPeak.load()),
                                                smoothedReduction, samples.data(), (int) samples.size() };
    vekhardware::paintPanelMeters (g, owner.productId, descriptor, designHeight, readings);

    // For product 53 the cabinet name is redrawn on every repaint, since it can change without a
    // resize.
    if (owner.productId == 53)
    {
        g.setColour (vekhardware::panelTextColour (juce::Colour (descriptor.accent)));
        g.setFont (vekhardware::boldFont (12.0f));
        g.drawText (owner.cabinetName, juce::Rectangle<float> (55.0f, (float) designHeight - 47.0f, 990.0f, 18.0f),
                    juce::Justification::centredLeft, true);
    }
}

// Draws everything that changes only with size: texture, side rails, frame, screws, title,
// description, product artwork and footer. All of it is drawn in design units through
// designTransform.
void Editor::paintFrontPanel (juce::Graphics& g)
{
    const auto& descriptor = owner.descriptor;
    const auto productId = owner.productId;
    const auto textColour = vekhardware::panelTextColour (juce::Colour (descriptor.accent));
    const float height = (float) designHeight;

    g.addTransform (designTransform());
    g.drawImageAt (backgroundTexture, 0, 0);

    // Instruments and product 44 get wood-grain rails. Every other product gets flat dark rails.
    const bool wooden = isInstrument (productId) || productId == 44;
    g.setColour (juce::Colour (wooden ? 0xff59351f : 0xff252c2c));
    g.fillRect (0.0f, 0.0f, 30.0f, height);
    g.fillRect (1070.0f, 0.0f, 30.0f, height);
    if (wooden)
    {
        for (float x0 : { 0.0f, 1070.0f })
        {
            juce::ColourGradient rail (juce::Colour (0xff795132), x0, 0.0f, juce::Colour (0xff24170f), x0 + 30.0f, 0.0f, false);
            rail.addColour (0.35, juce::Colour (0xff67432b));
            g.setGradientFill (rail);
            g.fillRect (x0, 0.0f, 30.0f, height);
            // Each rail gets 35 grain lines spaced 0.85 units apart across its 30-unit width. Each
            // line is a path sampled every 4 units down the height and bent by two sine terms.
            for (int i = 0; i < 35; ++i)
            {
                juce::Path grain;
                for (int y = 0; (float) y <= height; y += 4)
                {
                    const float fy = (float) y;
                    const juce::Point<float> point (x0 + 0.85f * (float) i + 0.7f * std::sin (0.018f * fy + 0.6f * (float) i) + 0.2f * std::sin (0.06f * fy + (float) i), fy);
                    if (y == 0)
                        grain.startNewSubPath (point);
                    else
                        grain.lineTo (point);
                }
                // Every third line, where i is 0, 3, 6 and so on, is a faint light streak, and the
                // rest are darker.
                g.setColour (i % 3 != 0 ? juce::Colours::black.withAlpha (0.15f) : juce::Colours::white.withAlpha (0.07f));
                g.strokePath (grain, juce::PathStrokeType (0.65f));
            }
            g.setColour (juce::Colours::white.withAlpha (0.15f));
            g.drawLine (x0 + 2.0f, 0.0f, x0 + 2.0f, height, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawLine (x0 + 29.0f, 0.0f, x0 + 29.0f, height, 1.0f);
        }
    }

    // The frame is inset to 35..1065 horizontally and 10 units from top and bottom, inside the two
    // rails.
    g.setColour (juce::Colours::ivory.withAlpha (0.12f));
    g.drawRect (juce::Rectangle<float> (35.0f, 10.0f, 1030.0f, height - 20.0f), 2.0f);

    // A screw sits near each corner, centred on the rails at x 15 and 1085, 20 units from the top
    // and bottom edges.
    for (float cx : { 15.0f, 1085.0f })
    {
        for (float cy : { 20.0f, height - 20.0f })
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillEllipse (cx - 8.0f, cy - 7.0f, 16.0f, 16.0f);
            juce::ColourGradient head (juce::Colour (0xffd4d4cc), cx - 5.0f, cy - 6.0f, juce::Colour (0xff373b3a), cx + 5.0f, cy + 6.0f, false);
            head.addColour (0.45, juce::Colour (0xff92958d));
            head.addColour (0.6, juce::Colour (0xff555956));
            g.setGradientFill (head);
            g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            g.drawEllipse (cx - 5.5f, cy - 5.5f, 11.0f, 11.0f, 0.6f);
            g.setColour (juce::Colour (0xff171c1c));
            g.drawLine (cx - 3.0f, cy + 2.0f, cx + 3.0f, cy - 2.0f, 2.0f);
            g.setColour (juce::Colour (0xffb9b9ad));
            g.drawLine (cx - 2.5f, cy + 3.0f, cx + 3.5f, cy - 1.0f, 0.6f);
        }
    }

    g.setColour (textColour);
    g.setFont (vekhardware::boldFont (32.0f));
    // The product name is upper-cased after a fixed "Vek / " prefix, and drawText truncates it if
    // it overflows 700 units.
    g.drawText ("Vek / " + juce::String (descriptor.name).toUpperCase(), juce::Rectangle<float> (55.0f, 30.0f, 700.0f, 48.0f),
                juce::Justification::centredLeft, true);
    g.setFont (vekhardware::boldFont (14.0f));
    g.drawText (descriptor.description, juce::Rectangle<float> (57.0f, 83.0f, 690.0f, 24.0f), juce::Justification::centredLeft, true);

    // The product-specific artwork is drawn over the shared frame and under the footer.
    vekhardware::paintProductPanel (g, productId, descriptor, designHeight);

    g.setColour (textColour.withAlpha (0.7f));
    g.setFont (vekhardware::boldFont (11.0f));
    // The id is padded to two digits, so id 7 prints as 07. fromUTF8 is used because the literal
    // holds UTF-8 bytes.
    const auto footer = "FIELD SERIES / " + juce::String (productId).paddedLeft ('0', 2) + juce::String::fromUTF8 ("     \xe2\x80\xa2     SINGLE RELEASE 0.4");
    g.drawText (footer, juce::Rectangle<float> (50.0f, height - 25.0f, 1000.0f, 18.0f), juce::Justification::centred, true);
}
