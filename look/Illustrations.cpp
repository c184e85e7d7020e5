/*
 * Draws the illustration strip for a product: paintIllustration sets the line colour, then
 * drawKind picks one drawing helper by product id and returns its caption, which is drawn last in
 * a dimmer colour along the top of the strip. Every helper draws at fixed pixel positions inside x
 * 65..505, y 127..235. Helpers that set no colour of their own rely on the line colour set before
 * drawKind runs. reel and the rotor drawn for product 44 leave the reel colour selected, so
 * tapeReels and cassette switch back to the line colour before drawing their remaining lines.
 */
#include "Illustrations.h"
#include "PanelColours.h"

#include <cmath>

namespace vekhardware
{

namespace
{
const juce::Colour lineColour (0xffb2c1b8);
const juce::Colour reelColour (0xff9fada7);

// Uses the bold panel font at the given height, rounds the area to whole pixels and fits the text
// on one centred line.
void label (juce::Graphics& g, const char* text, juce::Rectangle<float> area, float height)
{
    g.setFont (boldFont (height));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1);
}

// A hub or reel's three spokes at 0, 120 and 240 degrees (0 pointing right), 6 thick.
void spokes (juce::Graphics& g, float cx, float cy, float from, float to)
{
    // Screen y grows downwards, so 120 degrees points down-left and 240 degrees up-left; each
    // spoke runs from radius from to radius to.
    for (float degrees : { 0.0f, 120.0f, 240.0f })
    {
        const float angle = juce::degreesToRadians (degrees);
        g.drawLine (cx + from * std::cos (angle), cy + from * std::sin (angle), cx + to * std::cos (angle), cy + to * std::sin (angle), 6.0f);
    }
}

// Leaves reelColour selected for the caller. With radius 30 the inner ring sits at 21.6 and the
// spokes run from 10 to 25.5, inside the inner ring.
void reel (juce::Graphics& g, float cx, float cy, float radius)
{
    g.setColour (reelColour);
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 2.0f);
    const float inner = 0.72f * radius;
    g.drawEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner, 1.0f);
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    spokes (g, cx, cy, 10.0f, 0.85f * radius);
}

// Four 102-wide boxes on a 110 pitch from x 67, so the last one ends at 499; the 8-pixel gaps
// carry the arrow lines at y 191. Products 6 to 10 replace only the middle two labels, and all
// other ids keep the defaults.
void detectorDiagram (juce::Graphics& g, int productId)
{
    const char* labels[4] = { "INPUT", "DETECTOR", "GAIN", "RETURN" };
    switch (productId)
    {
        case 6: labels[1] = "FAST / SLOW", labels[2] = "TRANSIENT"; break;
        case 7: labels[1] = "HYSTERESIS", labels[2] = "GATE"; break;
        case 8: labels[1] = "SIBILANCE", labels[2] = "BAND GAIN"; break;
        case 9: labels[1] = "LOOKAHEAD", labels[2] = "LIMIT"; break;
        case 10: labels[1] = "3 BANDS", labels[2] = "COMPRESSION"; break;
        default: break;
    }
    for (int box = 0; box < 4; ++box)
    {
        const float x = 67.0f + 110.0f * (float) box;
        g.drawRect (juce::Rectangle<float> (x, 174.0f, 102.0f, 35.0f), 1.0f);
        label (g, labels[box], { x, 174.0f, 102.0f, 35.0f }, 10.0f);
        if (box < 3)
            g.drawLine (x + 102.0f, 191.0f, x + 110.0f, 191.0f, 1.0f);
    }

    // Box bottoms are at y 209, so the loop starts 2 pixels below them. x 330 lies under the GAIN
    // box (287..389) and x 225 under the DETECTOR box (177..279).
    if (productId == 2) // feedback: the output returns to the detector
    {
        g.drawLine (330.0f, 211.0f, 330.0f, 226.0f, 1.0f);
        g.drawLine (330.0f, 226.0f, 225.0f, 226.0f, 1.0f);
        g.drawLine (225.0f, 226.0f, 225.0f, 211.0f, 1.0f);
    }
    else if (productId == 5) // the parallel dry path
    {
        // x 115 lies under the INPUT box (67..169) and x 448 under the RETURN box (397..499), so
        // this line bypasses both middle boxes.
        g.drawLine (115.0f, 211.0f, 115.0f, 226.0f, 1.0f);
        g.drawLine (115.0f, 226.0f, 448.0f, 226.0f, 1.0f);
        g.drawLine (448.0f, 226.0f, 448.0f, 211.0f, 1.0f);
    }
}

// Linear search over a static table. The returned pointer refers to static storage, so it stays
// valid after the call. Ids missing from the table get the generic three labels.
const char* const* chainLabels (int productId)
{
    struct Chain
    {
        int productId;
        const char* labels[3];
    };
    static const Chain chains[] = {
        { 19, { "DRIVE", "4-POLE LADDER", "ENVELOPE FOLLOW" } },
        { 20, { "VOWEL MORPH", "3 RESONATORS", "MOTION" } },
        { 24, { "DRIVE", "ASYMMETRY", "TONE" } },
        { 25, { "LOW EMPHASIS", "SATURATION", "DAMPING" } },
        { 26, { "PRE-EMPHASIS", "DRIVE", "OUTPUT" } },
        { 27, { "DRIVE", "DIODE SHAPING", "TONE" } },
        { 28, { "BIAS", "CASCADED FUZZ", "TONE" } },
        { 29, { "OFFSET", "FOLD / SYMMETRY", "OUTPUT" } },
        { 30, { "SAMPLE CLOCK", "QUANTIZATION", "FILTER" } },
        { 37, { "CLOCK", "BUCKET DELAY", "FEEDBACK" } },
        { 38, { "LEFT TIME", "CROSSFEED", "RIGHT TIME" } },
        { 39, { "4 TAP POSITIONS", "GAIN / PAN", "FEEDBACK" } },
        { 41, { "MODULATION", "6 DELAY VOICES", "STEREO SUM" } },
        { 42, { "OFFSET", "ZERO CROSSING", "WET POLARITY" } },
        { 43, { "SWEEP", "ALL-PASS STAGES", "REGENERATION" } },
        { 45, { "RATE / SHAPE", "AMPLITUDE", "STEREO PHASE" } },
        { 46, { "MID / SIDE", "BASS FOLD", "BALANCE" } },
        { 47, { "MICRO PITCH", "GRAIN WINDOW", "VOICE IMAGE" } },
        { 48, { "HILBERT PAIR", "SIDEBAND / RING", "STEREO OFFSET" } },
        { 49, { "FRONT", "CLARITY", "WEIGHT" } },
        { 50, { "KEY / SCALE", "RETUNE", "AMOUNT" } },
        { 51, { "KEY / SCALE", "DUAL HARMONY", "SPREAD" } },
        { 55, { "DUAL OSCILLATOR", "LADDER FILTER", "AMPLITUDE" } },
        { 56, { "OSCILLATOR / SUB", "FILTER / DRIVE", "LEGATO" } },
        { 57, { "4 FM OPERATORS", "CHAIN / PAIRS", "AMPLITUDE" } },
        { 58, { "SPECTRAL TABLE", "SCAN / WARP", "FILTER" } },
        { 59, { "STRUCK TINES", "PICKUP", "TREMOLO" } },
        { 60, { "9 TONEWHEELS", "PERCUSSION", "ROTARY" } },
        { 62, { "PITCH DROP", "DRIVE / CLICK", "AMPLITUDE" } },
    };
    static const char* const fallback[3] = { "INPUT", "SHAPING", "RETURN" };
    for (const auto& chain : chains)
        if (chain.productId == productId)
            return chain.labels;
    return fallback;
}

void signalChain (juce::Graphics& g, int productId)
{
    const auto* labels = chainLabels (productId);
    for (int box = 0; box < 3; ++box)
    {
        // Three 130-wide boxes on a 145 pitch from x 72 end at 492. Each arrow sits at y 190, the
        // vertical middle of a 48-tall box starting at 166.
        const float x = 72.0f + 145.0f * (float) box;
        g.drawRoundedRectangle (x, 166.0f, 130.0f, 48.0f, 3.0f, 1.0f);
        label (g, labels[box], { x, 166.0f, 130.0f, 48.0f }, 11.0f);
        if (box < 2)
            g.drawLine (x + 130.0f, 190.0f, x + 145.0f, 190.0f, 1.0f);
    }
}

// Reels sit at x 155 and 385 on y 185. The tape leaves each reel 30 pixels below its centre, which
// is the rim for radius 30 and inside the rim for 36. It dips to y 225 between them, under a small
// block centred at x 270.
void tapeReels (juce::Graphics& g, float radius)
{
    reel (g, 155.0f, 185.0f, radius);
    reel (g, 385.0f, 185.0f, radius);
    // reel left reelColour selected, so the tape needs the line colour again.
    g.setColour (lineColour);
    juce::Path tape;
    tape.startNewSubPath (155.0f, 215.0f);
    tape.lineTo (240.0f, 225.0f);
    tape.lineTo (300.0f, 225.0f);
    tape.lineTo (385.0f, 215.0f);
    g.strokePath (tape, juce::PathStrokeType (2.0f));
    g.fillRect (247.0f, 210.0f, 46.0f, 20.0f);
}

void cassette (juce::Graphics& g)
{
    // The shell uses the line colour set by the caller, before the windows switch to reelColour.
    g.drawRoundedRectangle (77.0f, 153.0f, 395.0f, 69.0f, 10.0f, 2.0f);
    g.setColour (reelColour);
    for (float x : { 170.0f, 380.0f })
    {
        g.drawEllipse (x - 25.0f, 163.0f, 50.0f, 50.0f, 2.0f);
        g.drawEllipse (x - 18.0f, 170.0f, 36.0f, 36.0f, 1.0f);
        g.fillEllipse (x - 6.0f, 182.0f, 12.0f, 12.0f);
        // Window hubs are centred at y 188. The spoke length 21.25 is 0.85 of the window radius
        // 25, matching the proportion reel uses.
        spokes (g, x, 188.0f, 10.0f, 21.25f);
    }
    g.setColour (lineColour);
    g.drawRect (juce::Rectangle<float> (218.0f, 177.0f, 112.0f, 22.0f), 1.0f);
}

// The outer wall spans x 88..458, y 154..226, and the back wall spans y 167..211. The four corner
// lines end depth pixels in from each side, so they meet the back wall's corners only when
// innerLeft is 88 + depth and innerRight is 458 − depth. Every caller here passes such pairs, e.g.
// 116 and 430 with depth 28.
void roomPerspective (juce::Graphics& g, float innerLeft, float innerRight, float depth)
{
    g.drawRect (juce::Rectangle<float> (88.0f, 154.0f, 370.0f, 72.0f), 2.0f);
    g.drawRect (juce::Rectangle<float> (innerLeft, 167.0f, innerRight - innerLeft, 44.0f), 1.0f);
    g.drawLine (88.0f, 154.0f, 88.0f + depth, 167.0f, 1.0f);
    g.drawLine (458.0f, 154.0f, 458.0f - depth, 167.0f, 1.0f);
    g.drawLine (88.0f, 226.0f, 88.0f + depth, 211.0f, 1.0f);
    g.drawLine (458.0f, 226.0f, 458.0f - depth, 211.0f, 1.0f);
}

void plate (juce::Graphics& g)
{
    g.drawRoundedRectangle (90.0f, 153.0f, 370.0f, 75.0f, 5.0f, 2.0f);
    g.drawRect (juce::Rectangle<float> (120.0f, 166.0f, 310.0f, 48.0f), 1.0f);
    // Four short strokes join inset points near the frame's corners to the corners of the inner
    // rectangle.
    g.drawLine (105.0f, 162.0f, 120.0f, 166.0f, 2.0f);
    g.drawLine (105.0f, 218.0f, 120.0f, 214.0f, 2.0f);
    g.drawLine (445.0f, 162.0f, 430.0f, 166.0f, 2.0f);
    g.drawLine (445.0f, 218.0f, 430.0f, 214.0f, 2.0f);
}

void springs (juce::Graphics& g)
{
    g.drawRoundedRectangle (90.0f, 153.0f, 370.0f, 75.0f, 5.0f, 2.0f);
    for (float y : { 169.0f, 190.0f, 211.0f })
    {
        juce::Path spring;
        spring.startNewSubPath (108.0f, y);
        // Sixty segments of 5.5 pixels take each zigzag from x 108 to 438, alternating 5 pixels
        // below and above the spring's line.
        for (int j = 1; j <= 60; ++j)
            spring.lineTo (108.0f + 5.5f * (float) j, y + (j % 2 == 1 ? 5.0f : -5.0f));
        g.strokePath (spring, juce::PathStrokeType (1.2f));
    }
}

void grille (juce::Graphics& g, int productId)
{
    g.drawRoundedRectangle (85.0f, 150.0f, 380.0f, 80.0f, 5.0f, 2.0f);
    // One bar every 9 pixels from x 93 through 453 gives 41 bars.
    for (float x = 93.0f; x <= 453.0f; x += 9.0f)
        g.drawLine (x, 155.0f, x, 225.0f, 1.0f);

    // A 60-pixel ring with a 22-pixel cone, both centred at y 190 and at the given x.
    auto speaker = [&g] (float cx) {
        g.drawEllipse (cx - 30.0f, 160.0f, 60.0f, 60.0f, 3.0f);
        g.drawEllipse (cx - 11.0f, 179.0f, 22.0f, 22.0f, 2.0f);
    };
    switch (productId)
    {
        case 44:
            // Two lines fanning out to the right from one point.
            g.drawLine (165.0f, 171.0f, 240.0f, 155.0f, 3.0f);
            g.drawLine (165.0f, 171.0f, 240.0f, 188.0f, 3.0f);
            g.setColour (reelColour);
            // Same geometry as reel would draw with centre 350,191 and radius 29: inner ring 0.72
            // × 29 = 20.88, spokes to 0.85 × 29 = 24.65. It leaves reelColour selected.
            g.drawEllipse (321.0f, 162.0f, 58.0f, 58.0f, 2.0f);
            g.drawEllipse (329.12f, 170.12f, 41.76f, 41.76f, 1.0f);
            g.fillEllipse (344.0f, 185.0f, 12.0f, 12.0f);
            spokes (g, 350.0f, 191.0f, 10.0f, 24.65f);
            break;
        case 52: speaker (170.0f), speaker (275.0f), speaker (380.0f); break;
        // 222.5 and 327.5 sit 52.5 either side of the single-speaker position 275. Product 54
        // falls to the default single speaker.
        case 53: speaker (222.5f), speaker (327.5f); break;
        default: speaker (275.0f); break;
    }
}

void drumPads (juce::Graphics& g)
{
    const char* names[] = { "KICK", "SNARE", "CLAP", "HAT", "TOM", "METAL" };
    for (int k = 0; k < 6; ++k)
    {
        // k % 3 picks the column on a 138 pitch and k / 3 the row on a 40 pitch, giving two rows
        // of three pads.
        const juce::Rectangle<float> pad (78.0f + 138.0f * (float) (k % 3), 151.0f + 40.0f * (float) (k / 3), 126.0f, 34.0f);
        // Sets its own colours, so the pads do not depend on the caller's line colour.
        g.setColour (juce::Colour (0xff344441));
        g.fillRoundedRectangle (pad, 4.0f);
        g.setColour (juce::Colour (0xffd3d6c5));
        label (g, names[k], pad, 11.0f);
    }
}

// Draws the product's kind of illustration and returns its caption.
const char* drawKind (juce::Graphics& g, int productId)
{
    // Ids with no case here, including those absent from the chain table, get the signal chain
    // with its fallback labels.
    switch (productId)
    {
        case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
            detectorDiagram (g, productId);
            return "DYNAMICS / DETECTOR ARCHITECTURE";
        case 21: case 36: tapeReels (g, 30.0f); return "TAPE / DECORATIVE REELS";
        case 22: tapeReels (g, 36.0f); return "TAPE / DECORATIVE REELS";
        case 23: cassette (g); return "CASSETTE / DECORATIVE TRANSPORT";
        case 31: roomPerspective (g, 116.0f, 430.0f, 28.0f); return "CHAMBER / SPACE ILLUSTRATION";
        case 34: roomPerspective (g, 133.0f, 413.0f, 45.0f); return "ROOM / SPACE ILLUSTRATION";
        case 35:
            roomPerspective (g, 100.0f, 446.0f, 12.0f);
            // Six vertical lines at x 120..420, drawn inside the hall's back wall (y 167..211).
            for (float x = 120.0f; x <= 420.0f; x += 60.0f)
                g.drawLine (x, 175.0f, x, 204.0f, 1.0f);
            return "HALL / SPACE ILLUSTRATION";
        case 32: plate (g); return "PLATE / MECHANICAL ILLUSTRATION";
        case 33: springs (g); return "SPRINGS / MECHANICAL ILLUSTRATION";
        case 40:
            roomPerspective (g, 116.0f, 430.0f, 28.0f);
            for (int k = 0; k < 4; ++k)
                g.drawLine (180.0f + 55.0f * (float) k, 205.0f, 200.0f + 55.0f * (float) k, 177.0f, 2.0f);
            return "SHIMMER / SPACE ILLUSTRATION";
        case 44: grille (g, productId); return "HORN / ROTOR ILLUSTRATION";
        case 52: case 53: case 54: grille (g, productId); return "CABINET / DECORATIVE GRILLE";
        case 61: drumPads (g); return "GM VOICE MAP / DECORATIVE PADS";
        default: signalChain (g, productId); return "SIGNAL ARCHITECTURE / ILLUSTRATION";
    }
}
} // namespace

void paintIllustration (juce::Graphics& g, int productId)
{
    g.setColour (lineColour);
    const char* caption = drawKind (g, productId);
    g.setColour (juce::Colour (0xffa9b5ae));
    // The caption band is the top 20 pixels of the strip. Its colour is set after drawKind, so it
    // does not depend on which colour a helper left selected.
    label (g, caption, { 65.0f, 127.0f, 440.0f, 20.0f }, 10.0f);
}

} // namespace vekhardware
