/*
 * Gives the editor a hardware look by overriding four LookAndFeel_V4 drawing hooks, each built
 * from layers at fixed pixel offsets: a dark shadow, a gradient body and a thin highlight or mark.
 * The rotary knob converts slider angles to points with onCircle, where angles are measured
 * clockwise from twelve o'clock. makeBackgroundTexture renders the front plate into an image from
 * a seeded Random, so the result depends only on its arguments.
 */
#include "Look.h"

#include <cmath>

namespace vekhardware
{

namespace
{
const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;

// A point at a slider angle (0 at twelve o'clock, clockwise) and radius around a centre.
juce::Point<float> onCircle (float cx, float cy, float radius, float angle)
{
    // Angle 0 gives the point straight above the centre and π/2 the point to its right.
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void drawRadialLine (juce::Graphics& g, float cx, float cy, float angle, float fromRadius, float toRadius, float thickness)
{
    g.drawLine (juce::Line<float> (onCircle (cx, cy, fromRadius, angle), onCircle (cx, cy, toRadius, angle)), thickness);
}
} // namespace

// The passed background colour is ignored. A shadow slab is inset 2 pixels and the cap 4 pixels.
// Pressing moves the cap down 2 pixels and dims its top highlight. The max calls keep sizes
// non-negative on very small buttons.
void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (juce::Colour (0xff111512));
    g.fillRoundedRectangle (2.0f, 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f), 3.0f);

    const float top = down ? 5.0f : 3.0f;
    const float capHeight = std::max (h - 8.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (highlighted ? 0xff54584f : 0xff454940), 4.0f, top,
                                             juce::Colour (0xff1c201c), 4.0f, top + capHeight, false));
    g.fillRoundedRectangle (4.0f, top, std::max (w - 8.0f, 0.0f), capHeight, 2.0f);

    g.setColour (white.withAlpha (down ? 0.08f : 0.22f));
    g.drawLine (6.0f, top + 1.0f, w - 6.0f, top + 1.0f, 1.0f);
}

// The switch plate takes the left 34 pixels and the text starts at x 40. The highlighted and down
// flags are ignored.
void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    g.setColour (black.withAlpha (0.65f));
    g.fillRoundedRectangle (1.0f, 3.0f, 34.0f, std::max (h - 6.0f, 0.0f), 3.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa7a99c), 3.0f, 5.0f, juce::Colour (0xff353d36), 33.0f, h - 5.0f, false));
    g.fillRoundedRectangle (3.0f, 5.0f, 30.0f, h - 10.0f, 2.0f);

    // Lever centre is 10 pixels from the top when on and 10 pixels from the bottom when off.
    const float lever = button.getToggleState() ? 10.0f : h - 10.0f; // on = lever up
    g.setColour (juce::Colour (0xff111610));
    g.fillEllipse (12.0f, lever - 4.0f, 12.0f, 8.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff0f0dd), 13.0f, lever - 3.0f, juce::Colour (0xff616a60), 23.0f, lever + 3.0f, false));
    g.fillRoundedRectangle (13.0f, lever - 3.0f, 11.0f, 6.0f, 2.0f);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (g.getCurrentFont().withHeight (12.0f));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (40.0f, 0.0f, w - 40.0f, h), juce::Justification::centredLeft, true);
}

// Always draws a vertical track centred in the area, whatever the style. sliderPosition is used as
// the y pixel of the thumb's centre, and the thumb is 18 pixels tall around it.
void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosition, float, float,
                             juce::Slider::SliderStyle, juce::Slider&)
{
    const float cx = (float) x + (float) width / 2.0f, p = sliderPosition;
    g.setColour (juce::Colour (0xff151a16));
    g.fillRoundedRectangle (cx - 4.0f, (float) y, 8.0f, (float) height, 3.0f);
    g.setColour (white.withAlpha (0.2f));
    g.drawLine (cx + 5.0f, (float) y, cx + 5.0f, (float) (y + height), 1.0f);

    g.setColour (black.withAlpha (0.35f));
    g.fillRoundedRectangle (cx - 18.0f, p - 8.0f, 38.0f, 22.0f, 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd1d0c1), cx, p - 9.0f, juce::Colour (0xff656c60), cx, p + 9.0f, false));
    g.fillRoundedRectangle (cx - 17.0f, p - 9.0f, 34.0f, 18.0f, 2.0f);
    g.setColour (juce::Colour (0xff272e25));
    g.drawLine (cx - 14.0f, p, cx + 14.0f, p, 2.0f);
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion, float startAngle,
                             float endAngle, juce::Slider&)
{
    // Leaves 12 pixels around the knob for the tick ring (r + 5..r + 8) and the offset shadow.
    // E.g. a 100 × 80 area gives r = 28.
    const float r = (float) std::min (width, height) * 0.5f - 12.0f;
    const float cx = (float) x + (float) width * 0.5f, cy = (float) y + (float) height * 0.5f, d = 2.0f * r;
    const float pointerAngle = startAngle + proportion * (endAngle - startAngle);

    // Five discs, largest first, each shifted 2 pixels right and 4 down. Alpha rises from 0.037
    // for n = 5 to 0.073 for n = 1, and the overlaps darken towards the knob.
    for (int n = 5; n >= 1; --n)
    {
        g.setColour (black.withAlpha (0.028f + 0.009f * (float) (6 - n)));
        const float diameter = std::max (d + 2.0f * (float) n, 0.0f);
        g.fillEllipse (cx - r - (float) n + 2.0f, cy - r - (float) n + 4.0f, diameter, diameter);
    }

    g.setColour (juce::Colour (0xff817e70));
    // Eleven ticks, so both ends of the travel get one.
    for (int i = 0; i <= 10; ++i)
        drawRadialLine (g, cx, cy, startAngle + (float) i * (endAngle - startAngle) / 10.0f, r + 5.0f, r + 8.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff676962), cx - r, cy - r, juce::Colour (0xff070a09), cx + r, cy + r, false));
    g.fillEllipse (cx - r, cy - r, d, d);

    // 64 knurl marks around the rim. light = cos φ − sin φ is positive on the upper-left half in
    // onCircle's angle convention and peaks at √2 at φ = 7π/4, giving alpha 0.12 + 0.28. This
    // matches the body gradient lit from the top-left.
    for (int k = 0; k < 64; ++k)
    {
        const float phi = juce::MathConstants<float>::twoPi * (float) k / 64.0f;
        const float light = std::cos (phi) - std::sin (phi);
        g.setColour (white.withAlpha (light > 0.0f ? 0.12f + 0.2f * light : 0.12f));
        drawRadialLine (g, cx, cy, phi, r - 1.0f, r - 6.0f, 0.8f);
    }

    const float faceX = cx - r + 5.0f, faceY = cy - r + 5.0f, e = std::max (d - 10.0f, 0.0f);
    juce::ColourGradient face (juce::Colour (0xff41423d), faceX, faceY, juce::Colour (0xff101411), faceX + e, faceY + e, false);
    face.addColour (0.4, juce::Colour (0xff292c26));
    g.setGradientFill (face);
    g.fillEllipse (faceX, faceY, e, e);
    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (faceX, faceY, e, e, 1.0f);

    // The cap is inset 0.39 r on every side, so its diameter is 1.22 r. E.g. r = 28 gives k ≈ 10.9
    // and c ≈ 34.2.
    const float k = 0.39f * r, c = std::max (d - 2.0f * k, 0.0f), capX = cx - r + k, capY = cy - r + k;
    juce::ColourGradient cap (juce::Colour (0xffd8d5c7), capX, capY, juce::Colour (0xff5c6058), capX + c, capY + c, false);
    cap.addColour (0.34, juce::Colour (0xffa3a69a));
    cap.addColour (0.51, juce::Colour (0xffc9c9ba));
    cap.addColour (0.7, juce::Colour (0xff858a7f));
    g.setGradientFill (cap);
    g.fillEllipse (capX, capY, c, c);

    for (int i = 1; i <= 13; ++i)
    {
        // Thirteen rings 0.65 pixels apart, alternating white and black at alpha 0.045. The
        // innermost is inset 8.45 pixels.
        const float inset = 0.65f * (float) i;
        g.setColour ((i % 2 == 1 ? white : black).withAlpha (0.045f));
        g.drawEllipse (capX + inset, capY + inset, std::max (c - 2.0f * inset, 0.0f), std::max (c - 2.0f * inset, 0.0f), 0.4f);
    }
    g.setColour (black.withAlpha (0.5f));
    g.drawEllipse (capX, capY, c, c, 0.8f);

    // The pointer is drawn twice: a darker, thicker copy shifted 1 pixel down-right as its shadow,
    // then the light stroke from 0.48 r to 0.85 r.
    g.setColour (black.withAlpha (0.6f));
    drawRadialLine (g, cx + 1.0f, cy + 1.0f, pointerAngle, 0.48f * r, 0.85f * r, 3.0f);
    g.setColour (juce::Colour (0xffeee5cb));
    drawRadialLine (g, cx, cy, pointerAngle, 0.48f * r, 0.85f * r, 2.0f);
}

juce::Image makeBackgroundTexture (int width, int height, juce::Colour accent, int seed)
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto w = (float) width, h = (float) height;

    juce::ColourGradient plate (accent.brighter (0.24f), 0.0f, 0.0f, accent.darker (0.26f), w, h, false);
    plate.addColour (0.4, accent.brighter (0.07f));
    plate.addColour (0.65, accent);
    g.setGradientFill (plate);
    g.fillAll();

    // Every later random draw comes from this one generator in a fixed order, so reordering or
    // adding draws changes the image for a given seed.
    juce::Random random (seed);
    // Plates brighter than 0.48 get about twice the brushing contrast and specks 1 to 9 pixels
    // long instead of single pixels.
    const bool bright = accent.getPerceivedBrightness() > 0.48f;

    for (int y = 0; y < height; ++y)
    {
        g.setColour ((y % 2 == 1 ? white : black).withAlpha (random.nextFloat() * (bright ? 0.035f : 0.018f)));
        g.drawHorizontalLine (y, 0.0f, w);
    }

    // Plates of more than four pixels get one speck per five pixels, e.g. 1000 × 400 gives 80000
    // specks.
    if (width * height > 4)
    {
        const int specks = width * height / 5;
        for (int i = 0; i < specks; ++i)
        {
            const int x = random.nextInt (width), y = random.nextInt (height);
            g.setColour ((i % 2 == 1 ? white : black).withAlpha (random.nextFloat() * 0.035f));
            g.fillRect (x, y, bright ? random.nextInt (9) + 1 : 1, 1);
        }
    }

    for (int i = 0; i < 65; ++i)
    {
        const float x = (float) random.nextInt (width), y = (float) random.nextInt (height);
        g.setColour (white.withAlpha (0.045f));
        g.drawLine (x, y, x + 4.0f + random.nextFloat() * 24.0f, y + 0.3f, 0.45f);
    }

    // Highlight along the top edge and shadow along the bottom, both inset 31 pixels from the
    // sides.
    g.setColour (white.withAlpha (0.32f));
    g.drawLine (31.0f, 2.0f, w - 31.0f, 2.0f, 1.0f);
    g.setColour (black.withAlpha (0.45f));
    g.drawLine (31.0f, h - 3.0f, w - 31.0f, h - 3.0f, 2.0f);
    return image;
}

} // namespace vekhardware
