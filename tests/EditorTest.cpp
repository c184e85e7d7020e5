/*
 * Pins the panel editor's geometry, colours, meters and window behaviour against fixed numbers.
 * The PanelLayout tests call computePanelLayout and designHeightFor directly for a product id and
 * its descriptor, with no editor. The Meters, PanelColours and Look tests check the pure helpers
 * that turn levels into text, bar widths and pixels. The TidewaterEditor fixture builds product
 * 17's processor and editor and checks sliders, buttons, resizing, drags and value-box parsing.
 * The EditorProducts tests cover products with no rows, an IR loader or a keyboard, and creating
 * editors while another thread runs processBlock.
 */
#include "editor/Editor.h"
#include "look/Meters.h"
#include "look/PanelLayout.h"
#include "look/Look.h"
#include "look/PanelColours.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <cmath>
#include <limits>
#include <thread>

using veksuite::buildDescriptor;

namespace
{
// Returns only direct children of the given type, in the parent's child order. The editor tests
// rely on that order to index sliders by descriptor row.
template <typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);
    return found;
}

// Edges are inclusive, so a rectangle whose right or bottom lies exactly on the outer edge still
// counts as inside.
bool contains (const PanelRect& outer, const PanelRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}
} // namespace

// The design height of every product, as the section tables produce it.
TEST (PanelLayout, DesignHeightOfEveryProduct)
{
    // One pinned height per product id from 0 to 62. Any change to a section table or its spacing
    // shows up here as a changed number.
    const std::pair<int, int> heights[] = {
        { 0, 305 }, { 1, 305 }, { 2, 501 }, { 3, 649 }, { 4, 649 }, { 5, 581 }, { 6, 601 }, { 7, 649 }, { 8, 649 }, { 9, 571 },
        { 10, 649 }, { 11, 779 }, { 12, 779 }, { 13, 631 }, { 14, 671 }, { 15, 779 }, { 16, 831 }, { 17, 779 }, { 18, 631 },
        { 19, 571 }, { 20, 649 }, { 21, 566 }, { 22, 581 }, { 23, 561 }, { 24, 586 }, { 25, 571 }, { 26, 501 }, { 27, 566 },
        { 28, 649 }, { 29, 601 }, { 30, 649 }, { 31, 561 }, { 32, 581 }, { 33, 581 }, { 34, 501 }, { 35, 649 }, { 36, 601 },
        { 37, 581 }, { 38, 797 }, { 39, 797 }, { 40, 551 }, { 41, 561 }, { 42, 591 }, { 43, 561 }, { 44, 571 }, { 45, 551 },
        { 46, 591 }, { 47, 561 }, { 48, 591 }, { 49, 591 }, { 50, 576 }, { 51, 797 }, { 52, 571 }, { 53, 591 }, { 54, 561 },
        { 55, 931 }, { 56, 931 }, { 57, 1081 }, { 58, 781 }, { 59, 851 }, { 60, 981 }, { 61, 781 }, { 62, 851 },
    };
    for (const auto& [productId, height] : heights)
        EXPECT_EQ (designHeightFor (productId, buildDescriptor (productId)), height) << "product " << productId;
}

// Every row sits in exactly one section of the table (never in the overflow), inside it and inside
// the panel's clip.
TEST (PanelLayout, EveryRowOfEveryProductIsPlacedInsideItsSectionAndTheClip)
{
    for (int productId = 2; productId <= 62; ++productId)
    {
        const auto descriptor = buildDescriptor (productId);
        const auto layout = computePanelLayout (productId, descriptor);
        const int height = designHeightFor (productId, descriptor);
        // The clip starts 120 down and ends 25 above the panel's bottom, or 105 above it from
        // product 55 on. For product 60, with height 981, that is 120 + 981 - 225 = 876, which is
        // where its keyboard starts.
        const PanelRect clip { 50, 120, 1000, height - (productId >= 55 ? 225 : 145) };

        for (int row = 0; row < descriptor.count; ++row)
        {
            // controlRects and captionRects are indexed by descriptor row, so each row's pair is
            // checked together.
            const auto& control = layout.controlRects[(size_t) row];
            const auto& caption = layout.captionRects[(size_t) row];
            int holders = 0;
            for (int s = 0; s < layout.sectionCount; ++s)
            {
                const auto& section = layout.sections[(size_t) s];
                // A row counts for a section only when both its caption and its control lie inside
                // that section's bounds.
                if (contains (section.bounds, control) && contains (section.bounds, caption))
                {
                    ++holders;
                    // Rows that lack a slot in the table land in "ADDITIONAL CONTROL" sections.
                    // Every product from 2 to 62 must place all of its rows without them.
                    EXPECT_STRNE (section.title, "ADDITIONAL CONTROL") << "product " << productId << " row " << row;
                }
            }
            // Exactly one holder means sections never overlap around a row.
            EXPECT_EQ (holders, 1) << "product " << productId << " row " << row;
            EXPECT_TRUE (contains (clip, control)) << "product " << productId << " row " << row;
            EXPECT_GT (control.width, 0);
        }
    }
}

TEST (PanelLayout, TidewatersExactLayout)
{
    const auto layout = computePanelLayout (17, buildDescriptor (17));
    ASSERT_EQ (layout.sectionCount, 2);
    // The sections sit side by side with a 15-unit gap (50 + 560 = 610, then 625). The second
    // section runs to 1050, the same right edge as the full-width sections.
    EXPECT_EQ (layout.sections[0].bounds, (PanelRect { 50, 400, 560, 186 }));
    EXPECT_STREQ (layout.sections[0].title, "FOUR DYNAMIC RANGES");
    EXPECT_EQ (layout.sections[1].bounds, (PanelRect { 625, 400, 425, 334 }));
    EXPECT_STREQ (layout.sections[1].title, "BELL DETECTION");
    // The bottom is the taller section's end: 400 + 334.
    EXPECT_EQ (layout.bottom, 734);

    // Faders step by 136 from 58, which is 8 inside the section's left edge at 50.
    const int faderX[] = { 58, 194, 330, 466 };
    for (int row = 0; row < 4; ++row)
    {
        // Captions start 32 below the section top (400 + 32) and are 34 high. Controls follow 2
        // below at 468, inset by 3 on each side (130 = 136 - 6).
        EXPECT_EQ (layout.captionRects[(size_t) row], (PanelRect { faderX[row], 432, 136, 34 }));
        EXPECT_EQ (layout.controlRects[(size_t) row], (PanelRect { faderX[row] + 3, 468, 130, 108 }));
    }
    // The two knob columns split 409 units as 204 and 205. The second knob row starts 148 below
    // the first (432 to 580), leaving 4 after the 108-high control.
    const PanelRect knobCaptions[] = { { 633, 432, 204, 34 }, { 837, 432, 205, 34 }, { 633, 580, 204, 34 }, { 837, 580, 205, 34 } };
    const PanelRect knobs[] = { { 636, 468, 198, 108 }, { 840, 468, 199, 108 }, { 636, 616, 198, 108 }, { 840, 616, 199, 108 } };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ (layout.captionRects[(size_t) (4 + k)], knobCaptions[k]);
        EXPECT_EQ (layout.controlRects[(size_t) (4 + k)], knobs[k]);
    }
}

TEST (PanelLayout, NineDrawbarColumnsOfChapel)
{
    // (1000 - 16) / 9 = 109 for the first column; integer division lets later ones be a unit wider.
    const auto layout = computePanelLayout (60, buildDescriptor (60));
    // Row 5 is the first of the nine drawbar columns, rows 5 to 13.
    EXPECT_EQ (layout.captionRects[5].width, 109);
    EXPECT_EQ (layout.controlRects[5].width, 103);
    int total = 0;
    for (int row = 5; row <= 13; ++row)
    {
        EXPECT_TRUE (layout.captionRects[(size_t) row].width == 109 || layout.captionRects[(size_t) row].width == 110) << row;
        EXPECT_EQ (layout.controlRects[(size_t) row].width, layout.captionRects[(size_t) row].width - 6) << row;
        total += layout.captionRects[(size_t) row].width;
    }
    // Column widths sum to the full 984, so nothing is lost to rounding.
    EXPECT_EQ (total, 984);
    EXPECT_EQ (layout.captionRects[5].x, 58);
    // The ninth column starts at 58 + 7872 / 9 = 58 + 874 = 932, using integer division of the
    // running total.
    EXPECT_EQ (layout.captionRects[13].x, 58 + 984 * 8 / 9);
}

TEST (PanelLayout, RowsWithoutATableStackInAdditionalSections)
{
    // The Colour fallback's two rows, asked for under a ProductId without a section table.
    const auto descriptor = veksuite::buildColourDescriptor (70);
    const auto layout = computePanelLayout (70, descriptor);
    ASSERT_EQ (layout.sectionCount, 2);
    // Additional sections are full width, 186 high and placed on a 202 stride (276, 478), so 16
    // units separate them.
    EXPECT_EQ (layout.sections[0].bounds, (PanelRect { 50, 276, 1000, 186 }));
    EXPECT_EQ (layout.sections[1].bounds, (PanelRect { 50, 478, 1000, 186 }));
    EXPECT_STREQ (layout.sections[1].title, "ADDITIONAL CONTROL");
    // The control is inset 11 on each side (50 + 11, width 1000 - 22) and sits 68 below its
    // section's top (478 + 68).
    EXPECT_EQ (layout.controlRects[1], (PanelRect { 61, 546, 978, 108 }));
    EXPECT_EQ (layout.bottom, 664);

    // More unplaced rows than section slots: the boxes stop at 16, every row is still placed.
    const auto crowded = computePanelLayout (100, buildDescriptor (60));
    EXPECT_EQ (crowded.sectionCount, PanelLayout::maxSections);
    // Row 19 still gets the y it would have on the same 202 stride, even though the section count
    // is capped.
    EXPECT_EQ (crowded.controlRects[19].y, 276 + 19 * 202 + 68);
}

TEST (PanelColours, TextAndSectionColoursFollowTheAccent)
{
    const juce::Colour tidewater (0xffb7bac0), kestrel (0xff404650);
    // The light accent's brightness is about 0.73, so it takes the dark text colour, while the
    // dark accent gets ivory.
    EXPECT_NEAR (tidewater.getPerceivedBrightness(), 0.73f, 0.01f);
    EXPECT_EQ (vekhardware::panelTextColour (tidewater), juce::Colour (0xff1c2524));
    EXPECT_EQ (vekhardware::panelTextColour (kestrel), juce::Colours::ivory);
    const auto fill = vekhardware::sectionFillColour (tidewater);
    // For the light accent the fill comes out lighter than the accent itself (0xc6 against 0xb7 in
    // red).
    EXPECT_NEAR (fill.getRed(), 0xc6, 1);
    EXPECT_NEAR (fill.getGreen(), 0xc9, 1);
    EXPECT_NEAR (fill.getBlue(), 0xcd, 1);
    // For the dark accent the fill is darker instead.
    EXPECT_LT (vekhardware::sectionFillColour (kestrel).getPerceivedBrightness(), kestrel.getPerceivedBrightness());
}

TEST (Meters, ReductionSmoothingLevelsAndTexts)
{
    float shown = 0.0f;
    // Each step moves 0.2 of the remaining distance toward 6: 0 to 1.2, then 1.2 + 0.96 = 2.16,
    // then 2.16 + 0.768 = 2.928.
    const float expected[] = { 1.2f, 2.16f, 2.928f };
    for (float value : expected)
    {
        shown = meters::smoothReduction (shown, 6.0f);
        EXPECT_NEAR (shown, value, 1e-5f);
    }
    for (int tick = 3; tick < 10; ++tick)
        shown = meters::smoothReduction (shown, 6.0f);
    // After ten steps from zero the remaining gap is 0.8 to the tenth power, so the shown fraction
    // is 1 - 0.8^10.
    EXPECT_NEAR (shown / 6.0f, 1.0f - std::pow (0.8f, 10.0f), 1e-5f);

    EXPECT_EQ (meters::levelDb (0.0f), -90.0f);
    // A level of 1e-6 would be -120 dB, but it reads -90 dB, the same as zero and negative inputs.
    EXPECT_EQ (meters::levelDb (1e-6f), -90.0f);
    // Uses 20 * log10 (2) ≈ 6.0206.
    EXPECT_NEAR (meters::levelDb (2.0f), 6.0206f, 1e-3f);
    EXPECT_EQ (meters::levelDb (-1.0f), -90.0f);
    EXPECT_EQ (meters::levelLine (-90.0f, -12.34f), "INPUT -90.0 dBFS    /    OUTPUT -12.3 dBFS");
    EXPECT_EQ (meters::aggregateReductionText (6.04f), "AGGREGATE REDUCTION 6.0 dB");
    // NaN and negative reductions both read as 0.0 dB.
    EXPECT_EQ (meters::aggregateReductionText (std::numeric_limits<float>::quiet_NaN()), "AGGREGATE REDUCTION 0.0 dB");
    EXPECT_EQ (meters::aggregateReductionText (-3.0f), "AGGREGATE REDUCTION 0.0 dB");
}

TEST (Meters, BarGeometry)
{
    struct Case
    {
        float level;
        int width;
        juce::uint32 colour;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Width runs linearly from 0 at -60 dB to 210 at 0 dB: -30 gives 105, and -0.1 gives 209.65,
    // cut down to 209. The colour changes at 0 dB itself. Infinity, even though positive, gives an
    // empty bar.
    const Case cases[] = {
        { 0.0f, 210, 0xfff18863 }, { 6.0f, 210, 0xfff18863 }, { -60.0f, 0, 0xff9bcdb0 }, { -90.0f, 0, 0xff9bcdb0 },
        { -30.0f, 105, 0xff9bcdb0 }, { -0.1f, 209, 0xff9bcdb0 }, { infinity, 0, 0xff9bcdb0 },
    };
    for (const auto& c : cases)
    {
        const auto bar = meters::levelBar (c.level);
        EXPECT_EQ (bar.width, c.width) << c.level;
        EXPECT_EQ (bar.colour.getARGB(), c.colour) << c.level;
    }
    // A non-finite level prints "--" instead of a number.
    EXPECT_EQ (meters::levelMeterText ("IN", infinity), "IN  --");
    EXPECT_EQ (meters::levelMeterText ("OUT", -3.04f), "OUT  -3.0 dBFS");

    // The reduction bar is 230 wide at 36 dB and scales down linearly, so 18 dB gives 115. Values
    // above 36 are held at 230 and negatives at 0.
    EXPECT_EQ (meters::reductionBarWidth (18.0f), 115);
    EXPECT_EQ (meters::reductionBarWidth (36.0f), 230);
    EXPECT_EQ (meters::reductionBarWidth (80.0f), 230);
    EXPECT_EQ (meters::reductionBarWidth (-2.0f), 0);

    // Samples are clamped to ±1 and drawn 33.92 from the centre line at 185. So 3.0 gives 185 -
    // 33.92 and -1.0 gives 185 + 33.92, while NaN falls on the centre.
    EXPECT_FLOAT_EQ (meters::waveformY (3.0f), 151.08f);
    EXPECT_FLOAT_EQ (meters::waveformY (-1.0f), 218.92f);
    EXPECT_EQ (meters::waveformY (std::numeric_limits<float>::quiet_NaN()), 185.0f);
}

TEST (Look, BackgroundTextureIsFixedBySeed)
{
    const juce::Colour accent (0xffb7bac0);
    // The seed is the product id times 1249. The same seed must give identical pixels, and product
    // 18's seed must differ in more than a thousand of them.
    const auto first = vekhardware::makeBackgroundTexture (220, 90, accent, 17 * 1249);
    const auto again = vekhardware::makeBackgroundTexture (220, 90, accent, 17 * 1249);
    const auto other = vekhardware::makeBackgroundTexture (220, 90, accent, 18 * 1249);
    int differences = 0, otherDifferences = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 220; ++x)
        {
            differences += first.getPixelAt (x, y) != again.getPixelAt (x, y);
            otherDifferences += first.getPixelAt (x, y) != other.getPixelAt (x, y);
        }
    EXPECT_EQ (differences, 0);
    EXPECT_GT (otherDifferences, 1000);
    EXPECT_EQ (first.getFormat(), juce::Image::RGB);
}

class TidewaterEditor : public ::testing::Test
{
protected:
    Processor processor { 17 };
    // The editor is cast to Editor for its own accessors and released in TearDown, so it goes
    // before the processor it was made from.
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };

    void TearDown() override { editor.reset(); }
};

TEST_F (TidewaterEditor, ControlsFollowTheRows)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getDesignHeight(), 779);
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 779);

    const auto sliders = childrenOfType<juce::Slider> (*editor);
    ASSERT_EQ (sliders.size(), 8u);
    const auto& descriptor = processor.descriptor;
    for (int row = 0; row < 8; ++row)
    {
        auto* slider = sliders[(size_t) row];
        EXPECT_EQ (slider->getName(), juce::String (descriptor.specs[row].label));
        // Rows 0 to 3 are the faders and 4 to 7 the knobs, matching the layout's fader and knob
        // rectangles.
        EXPECT_EQ (slider->getSliderStyle(), row < 4 ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider->getTextValueSuffix(), " " + juce::String (descriptor.specs[row].unit));
        EXPECT_EQ (slider->getTextBoxWidth(), 115);
        EXPECT_TRUE (slider->isTextBoxEditable());
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
        EXPECT_NEAR (slider->getDoubleClickReturnValue(), descriptor.specs[row].defaultValue, 1e-5);
        EXPECT_TRUE (slider->getTooltip().endsWith (": Shift-drag for fine control; double-click resets; type in the value box."));
    }
    // The slider's bounds equal the layout's first control rectangle.
    EXPECT_EQ (sliders[0]->getBounds(), juce::Rectangle<int> (61, 468, 130, 108));
    EXPECT_EQ (childrenOfType<juce::Label> (*editor).size(), 8u);

    juce::StringArray buttons;
    for (auto* button : childrenOfType<juce::Button> (*editor))
        if (button->isVisible())
            buttons.add (button->getButtonText());
    // Only visible buttons are listed, in child order.
    EXPECT_EQ (buttons.joinIntoString (","), "SAVE,LOAD,DEFAULT,BYPASS");
}

TEST_F (TidewaterEditor, ResizeLimitsAndWholeWindowScaling)
{
    auto* constrainer = editor->getConstrainer();
    // The limits are 0.9 and 1.5 times the 1100 by 779 design size, rounded: 701.1 becomes 701 and
    // 1168.5 becomes 1168.
    EXPECT_EQ (constrainer->getMinimumWidth(), 990);
    EXPECT_EQ (constrainer->getMinimumHeight(), 701);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1650);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1168);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 779.0);

    // Children keep their design rectangles and are scaled as a whole, value boxes and all.
    editor->setSize (1650, 1168);
    const float sx = 1650.0f / 1100.0f, sy = 1168.0f / 779.0f;
    const auto sliders = childrenOfType<juce::Slider> (*editor);
    // The slider keeps its design rectangle and text box width after the resize. Only its bounds
    // in the parent, which include the component transform, grow by the window's scale.
    EXPECT_EQ (sliders[5]->getBounds(), juce::Rectangle<int> (840, 468, 199, 108));
    EXPECT_EQ (sliders[5]->getTextBoxWidth(), 115);
    const auto shown = sliders[5]->getBoundsInParent();
    EXPECT_NEAR (shown.getX(), 840 * sx, 1.0f);
    EXPECT_NEAR (shown.getY(), 468 * sy, 1.0f);
    EXPECT_NEAR (shown.getWidth(), 199 * sx, 2.0f);
    EXPECT_NEAR (shown.getHeight(), 108 * sy, 2.0f);
}

// Shift-drags move a tenth as far as plain drags, on knobs and faders.
TEST_F (TidewaterEditor, ShiftDragGivesFineControl)
{
    const auto sliders = childrenOfType<juce::Slider> (*editor);
    auto dragBy = [] (juce::Slider& slider, float pixels, bool shift) {
        const double before = slider.getValue();
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
        // Knobs are pressed anywhere; faders on the thumb, where a press does not move the value.
        auto start = slider.getLocalBounds().getCentre().toFloat();
        if (! slider.isRotary())
            start.y = (float) slider.getPositionOfValue (before);
        auto event = [&] (juce::Point<float> at) {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &slider, &slider, juce::Time::getCurrentTime(), start, juce::Time::getCurrentTime(), 1, false);
        };
        juce::Component& component = slider;
        component.mouseDown (event (start));
        for (int step = 1; step <= 4; ++step)
            component.mouseDrag (event (start.translated (0.0f, -pixels * (float) step / 4.0f)));
        component.mouseUp (event (start.translated (0.0f, -pixels)));
        const double moved = slider.getValue() - before;
        // The value is restored so the fine drag starts from the same place as the plain one.
        slider.setValue (before, juce::sendNotificationSync);
        return moved;
    };

    for (auto* slider : { sliders[5], sliders[1] }) // the Q knob and the Low Mid Range fader
    {
        SCOPED_TRACE (slider->getName().toStdString());
        const double plain = dragBy (*slider, 20.0f, false);
        const double fine = dragBy (*slider, 20.0f, true);
        EXPECT_GT (plain, 0.0);
        // Values snap to 0.001 steps, so a tenth of the plain move can be off by up to one step.
        EXPECT_NEAR (fine, plain / 10.0, 0.0011); // within the 0.001 grid
    }
    // A plain 20-unit drag moves Q by 0.368.
    EXPECT_NEAR (dragBy (*sliders[5], 20.0f, false), 0.368, 0.001);
}

// The value box takes numbers with or without their unit and ignores text that is not a number.
TEST_F (TidewaterEditor, ValueBoxEntries)
{
    auto* q = childrenOfType<juce::Slider> (*editor)[5];
    auto* threshold = childrenOfType<juce::Slider> (*editor)[6];
    const struct { juce::Slider* slider; const char* text; double expected; } cases[] = {
        { q, "2.5", 2.5 }, { q, "abc", 2.5 }, { q, "9", 5.0 }, { q, "", 5.0 },
        { threshold, "-30 dB", -30.0 }, { threshold, "-12", -12.0 }, { threshold, "loud", -12.0 },
    };
    for (const auto& c : cases)
    {
        c.slider->setValue (c.slider->getValueFromText (c.text), juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (c.slider->getValue(), c.expected) << c.text;
    }
}

// At 1650 wide the window is the 1100 picture at 1.5 times: texts and value boxes grow with it.
TEST_F (TidewaterEditor, LargeWindowIsTheDesignPictureScaled)
{
    const auto small = editor->createComponentSnapshot (editor->getLocalBounds());
    editor->setSize (1650, 1168);
    const auto large = editor->createComponentSnapshot (editor->getLocalBounds());
    // The small snapshot is resampled to the large size, so any difference comes from drawing at
    // the larger scale.
    const auto enlarged = small.rescaled (large.getWidth(), large.getHeight(), juce::Graphics::highResamplingQuality);

    double difference = 0.0;
    for (int y = 0; y < large.getHeight(); ++y)
        for (int x = 0; x < large.getWidth(); ++x)
        {
            const auto a = large.getPixelAt (x, y), b = enlarged.getPixelAt (x, y);
            difference += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        }
    const double meanAbsolute = difference / (3.0 * large.getWidth() * large.getHeight());
    RecordProperty ("meanAbsoluteDifference", std::to_string (meanAbsolute));
    std::cout << "mean absolute difference, 1650 against 1100 scaled up: " << meanAbsolute << " of 255\n";
    // The mean absolute difference per colour channel, on a 0 to 255 scale, must stay under 4.
    EXPECT_LT (meanAbsolute, 4.0);
}

// The corner resizer sits inside the frame, clear of the screw in the corner.
TEST_F (TidewaterEditor, CornerResizerLeavesTheScrewVisible)
{
    for (const int width : { 1100, 1650 })
    {
        // Height is derived from the 779 / 1100 aspect ratio, giving 779 and 1168.
        editor->setSize (width, juce::roundToInt (width * 779.0 / 1100.0));
        const float scale = (float) width / 1100.0f;
        const auto resizers = childrenOfType<juce::ResizableCornerComponent> (*editor);
        ASSERT_EQ (resizers.size(), 1u);
        const auto bounds = resizers[0]->getBounds().toFloat();
        // The screw is a 16-unit square centred at (1085, 760) in design units. The frame spans 35
        // to 1065 across and 10 to 769 down. Both are scaled by the window's width over 1100.
        const auto screw = juce::Rectangle<float> (1085.0f - 8.0f, 779.0f - 27.0f, 16.0f, 16.0f) * scale;
        const auto frame = juce::Rectangle<float> (35.0f, 10.0f, 1030.0f, 759.0f) * scale;
        EXPECT_FALSE (bounds.intersects (screw)) << width;
        EXPECT_TRUE (frame.contains (bounds)) << width;
        EXPECT_TRUE (resizers[0]->isVisible());
    }
}

TEST_F (TidewaterEditor, DefaultButtonResetsRowsButNotBypass)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.9f);
    for (auto* button : childrenOfType<juce::TextButton> (*editor))
        if (button->getButtonText() == "DEFAULT")
            button->onClick();
    // Threshold returns to its default of -24, while bypass stays at 1.
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("threshold")->load(), -24.0f, 1e-4f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
}

TEST (EditorProducts, ProductWithoutRowsAndInstrumentKeyboard)
{
    Processor empty (0);
    std::unique_ptr<juce::AudioProcessorEditor> editor (empty.createEditor());
    // A product with no rows still gets the 305-high panel and no sliders.
    EXPECT_EQ (editor->getHeight(), 305);
    EXPECT_TRUE (childrenOfType<juce::Slider> (*editor).empty());
    editor.reset();

    Processor boxwood (53);
    editor.reset (boxwood.createEditor());
    int visibleLoadIr = 0;
    for (auto* button : childrenOfType<juce::TextButton> (*editor))
        visibleLoadIr += button->getButtonText() == "LOAD IR" && button->isVisible();
    EXPECT_EQ (visibleLoadIr, 1);
    editor.reset();

    Processor chapel (60);
    editor.reset (chapel.createEditor());
    const auto keyboards = childrenOfType<juce::MidiKeyboardComponent> (*editor);
    ASSERT_EQ (keyboards.size(), 1u);
    EXPECT_EQ (keyboards[0]->getRangeStart(), 24);
    EXPECT_EQ (keyboards[0]->getRangeEnd(), 96);
    // The keyboard starts at 876, the clip bottom for products 55 and up, and spans the panel
    // width.
    EXPECT_EQ (keyboards[0]->getBounds(), juce::Rectangle<int> (50, 981 - 105, 1000, 75));
    const auto sliders = childrenOfType<juce::Slider> (*editor);
    // Slider 5 is the first drawbar and is vertical. Slider 14 follows the nine drawbars and is
    // rotary.
    EXPECT_EQ (sliders[5]->getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (sliders[14]->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    editor.reset();
}

// Opening and closing the window many times while audio runs on another thread, as a host does.
TEST (EditorProducts, OpeningAndClosingWhileAudioRuns)
{
    Processor processor (17);
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    // loudest is written only by the audio thread and read after join.
    float loudest = 0.0f; // over every block: the programme has silent stretches
    std::thread audio ([&] {
        Programme programme (48000.0, 4);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            for (int i = 0; i < 256; ++i)
            {
                const auto frame = programme.next();
                buffer.setSample (0, i, frame.left), buffer.setSample (1, i, frame.right);
            }
            processor.processBlock (buffer, midi);
            // Keeps the highest output peak seen, which shows that processing produced signal
            // during the run.
            loudest = std::max (loudest, processor.outputPeak.load());
        }
    });

    juce::Image canvas (juce::Image::RGB, 1100, 779, true);
    for (int round = 0; round < 300; ++round)
    {
        // An editor is created and destroyed each round while blocks keep processing on the audio
        // thread.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // Every tenth editor is also painted in full, so drawing overlaps audio processing as
        // well.
        if (round % 10 == 0)
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, false);
        }
    }
    running = false;
    audio.join();
    EXPECT_GT (loudest, 0.0f);
}
