/*
 * Turns meter values into numbers, bar sizes and text, and paints the level line, the reduction
 * box, the waveform box and the input and output meters at fixed pixel positions. Pure helpers
 * such as levelDb, levelBar, reductionBarWidth and waveformY clamp their input into the range each
 * paint function draws, so odd values still yield a drawable size or position.
 */
#include "Meters.h"
#include "PanelColours.h"

#include <cmath>

namespace meters
{

float levelDb (float peak)
{
    // The negated comparison also catches NaN, zero and negative peaks, which all read as the −90
    // dB floor.
    if (! (peak > 0.0f))
        return -90.0f;
    // E.g. peak 0.5 gives about −6.02 dB. Peaks below about 3.2e-5 would fall under −90 and are
    // clamped to it.
    const float db = 20.0f * std::log10 (peak);
    return db > -90.0f ? db : -90.0f;
}

float smoothReduction (float shown, float published)
{
    // Moves 20% of the remaining gap per call, e.g. from 0 towards 10 it shows 2, 3.6, 4.88 and so
    // on.
    return shown + 0.2f * (published - shown);
}

juce::String number (float value)
{
    return juce::String (value, 1);
}

float shownReduction (float reduction)
{
    // Non-finite or negative reduction is shown as 0.
    return std::isfinite (reduction) && reduction > 0.0f ? reduction : 0.0f;
}

juce::String levelLine (float inputDb, float outputDb)
{
    return "INPUT " + number (inputDb) + " dBFS    /    OUTPUT " + number (outputDb) + " dBFS";
}

juce::String aggregateReductionText (float reduction)
{
    return "AGGREGATE REDUCTION " + number (shownReduction (reduction)) + " dB";
}

Bar levelBar (float levelDb)
{
    // A non-finite level, including −∞, is treated as the −90 floor, which gives a zero-width bar.
    if (! std::isfinite (levelDb))
        levelDb = -90.0f;
    // At or above 0 dBFS the bar is full in the warning colour.
    if (levelDb >= 0.0f)
        return { 210, juce::Colour (0xfff18863) };
    // −60..0 dB maps linearly onto 0..210 pixels, e.g. −30 dB gives 105. Anything below −60 gives
    // no bar.
    const float fraction = (levelDb + 60.0f) / 60.0f;
    return { fraction < 0.0f ? 0 : std::max (0, (int) (fraction * 210.0f)), juce::Colour (0xff9bcdb0) };
}

juce::String levelMeterText (const char* name, float levelDb)
{
    return juce::String (name) + "  " + (std::isfinite (levelDb) ? number (levelDb) + " dBFS" : juce::String ("--"));
}

int reductionBarWidth (float reduction)
{
    // 36 dB fills all 230 pixels, e.g. 18 dB gives 115. Larger values are clamped to full width.
    const float fraction = reduction / 36.0f;
    if (fraction < 0.0f)
        return 0;
    return fraction > 1.0f ? 230 : (int) (fraction * 230.0f);
}

float waveformY (float sample)
{
    // A sample of ±1 lands 33.92 pixels from the centre line at y 185, i.e. 151.08..218.92. Larger
    // samples are clamped, and non-finite ones sit on the centre line.
    return std::isfinite (sample) ? 185.0f - 33.92f * juce::jlimit (-1.0f, 1.0f, sample) : 185.0f;
}

void paintLevelLine (juce::Graphics& g, int productId, float inputDb, float outputDb, float reduction, juce::Colour textColour)
{
    g.setColour (textColour);
    g.setFont (vekhardware::boldFont (11.0f));
    g.drawFittedText (levelLine (inputDb, outputDb), { 55, 370, 650, 22 }, juce::Justification::centred, 2);
    // Only product 17 also gets the aggregate reduction text beside the level line.
    if (productId == 17)
        g.drawFittedText (aggregateReductionText (reduction), { 705, 370, 340, 22 }, juce::Justification::centred, 2);
}

void paintReductionBox (juce::Graphics& g, float reduction)
{
    const float shown = shownReduction (reduction);
    g.setColour (juce::Colour (0xffe3d2a8));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);
    g.setColour (juce::Colour (0xff29322f));
    g.setFont (vekhardware::boldFont (11.0f));
    g.drawFittedText ("AGGREGATE REDUCTION", { 545, 138, 240, 20 }, juce::Justification::centred, 2);
    g.setFont (vekhardware::boldFont (24.0f));
    g.drawFittedText (number (shown) + " dB", { 545, 160, 240, 34 }, juce::Justification::centred, 2);

    g.setColour (juce::Colour (0xffada388));
    g.fillRect (550, 209, 230, 8);
    g.setColour (juce::Colour (0xff835335));
    // Uses the already clamped value, and the 230-pixel track matches reductionBarWidth's full
    // scale.
    g.fillRect (550, 209, reductionBarWidth (shown), 8);
    g.setColour (juce::Colour (0xff29322f));
    g.setFont (vekhardware::boldFont (9.0f));
    g.drawFittedText ("0                 18                 36 dB", { 545, 220, 240, 14 }, juce::Justification::centred, 2);
}

void paintWaveformBox (juce::Graphics& g, const float* samples, int count)
{
    g.setColour (juce::Colour (0xff0e1c20));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);
    g.setColour (juce::Colour (0xff34464a));
    g.drawHorizontalLine (185, 543.0f, 787.0f);

    juce::Path trace;
    for (int i = 0; i < count; ++i)
    {
        // Points are spread evenly over 244 pixels so the first lands at x 543 and the last at
        // 787, e.g. 123 samples are 2 pixels apart. A count of zero leaves the path empty.
        const juce::Point<float> point (543.0f + (float) i * 244.0f / (float) (count - 1), waveformY (samples[i]));
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }
    g.setColour (juce::Colour (0xffa9d9cd));
    g.strokePath (trace, juce::PathStrokeType (1.3f));
    g.setFont (vekhardware::boldFont (10.0f));
    g.drawFittedText ("OUTPUT WAVEFORM", { 543, 218, 244, 16 }, juce::Justification::centred, 1);
}

void paintLevelMeters (juce::Graphics& g, float inputDb, float outputDb)
{
    struct Meter
    {
        const char* name;
        float level;
        int textY, barY;
    };
    // IN and OUT meters share one column at x 820, with text rows at 139 and 192 and bars 24
    // pixels below each.
    for (const Meter& meter : { Meter { "IN", inputDb, 139, 163 }, Meter { "OUT", outputDb, 192, 216 } })
    {
        g.setColour (juce::Colour (0xffdce9df));
        g.setFont (vekhardware::boldFont (12.0f));
        g.drawFittedText (levelMeterText (meter.name, meter.level), { 820, meter.textY, 210, 20 }, juce::Justification::centred, 1);
        g.setColour (juce::Colour (0xff35433e));
        g.fillRect (820, meter.barY, 210, 8);
        const auto bar = levelBar (meter.level);
        g.setColour (bar.colour);
        g.fillRect (820, meter.barY, bar.width, 8);
    }
}

} // namespace meters
