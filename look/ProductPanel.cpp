/*
 * Paints the product panel in two layers that share one clip. paintProductPanel draws the section
 * boxes from computePanelLayout in the accent's text and fill colours, and outside ids 11 to 18 it
 * also draws the dark illustration strip. paintPanelMeters draws the live readings over the same
 * area. Each function saves and restores the Graphics state, so the clip from clipToPanel does not
 * reach the caller.
 */
#include "ProductPanel.h"
#include "Illustrations.h"
#include "PanelColours.h"
#include "Meters.h"
#include "PanelLayout.h"

namespace vekhardware
{

namespace
{
bool hasSpectrumView (int productId) { return productId >= 11 && productId <= 18; }

// The panel lies between the header and the footer, and above the instruments' keyboard.
void clipToPanel (juce::Graphics& g, int productId, int designHeight)
{
    const int keyboardRoom = productId >= 55 && productId <= 62 ? 225 : 145;
    // The clip starts at y 120 and is 145 units shorter than the design height, or 225 for ids 55
    // to 62. A design height below that gives an empty clip instead of a negative height.
    g.reduceClipRegion (50, 120, 1000, std::max (0, designHeight - keyboardRoom));
}

void paintSection (juce::Graphics& g, const PanelSection& section, int productId, int index, juce::Colour text, juce::Colour fill)
{
    const auto area = juce::Rectangle<int> (section.bounds.x, section.bounds.y, section.bounds.width, section.bounds.height).toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    // The shadow comes first: the same box shifted 3 units down in translucent black, with the
    // fill drawn over it.
    g.fillRoundedRectangle (area.translated (0.0f, 3.0f), 6.0f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (text.withAlpha (0.32f));
    // The outline is inset by half a unit so its 1-unit stroke stays inside the box. The widths
    // are clamped at 0 so a box under 1 unit does not give a negative size.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                            std::max (area.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);
    g.setColour (text.withAlpha (0.12f));
    // A faint 27-unit band inside the outline sits behind the title.
    g.fillRect (area.getX() + 1.0f, area.getY() + 1.0f, area.getWidth() - 2.0f, 27.0f);

    g.setColour (text);
    g.setFont (boldFont (11.0f));
    // A long title may wrap onto at most two lines in the 23-unit band before it is squeezed.
    g.drawFittedText (section.title, { section.bounds.x + 7, section.bounds.y + 3, section.bounds.width - 14, 23 },
                      juce::Justification::centred, 2);

    // The multi-unit products mark their first four sections with a bar down the left edge.
    if ((productId == 39 || productId == 57) && index < 4)
    {
        g.setColour (text.withAlpha (0.22f));
        g.fillRect (area.getX() + 3.0f, area.getY() + 32.0f, 3.0f, area.getHeight() - 40.0f);
    }
}
} // namespace

void paintProductPanel (juce::Graphics& g, int productId, const veksuite::ProductDescriptor& descriptor, int designHeight)
{
    juce::Graphics::ScopedSaveState saved (g);
    clipToPanel (g, productId, designHeight);

    const auto layout = computePanelLayout (productId, descriptor);
    const juce::Colour accent (descriptor.accent);
    const auto text = panelTextColour (accent), fill = sectionFillColour (accent);
    // The sections are drawn in layout order, so the index passed for the side bar counts table
    // sections first and then the additional ones.
    for (int index = 0; index < layout.sectionCount; ++index)
        paintSection (g, layout.sections[(std::size_t) index], productId, index, text, fill);

    if (! hasSpectrumView (productId))
    {
        g.setColour (juce::Colour (0xff182326));
        g.fillRoundedRectangle (50.0f, 120.0f, 1000.0f, 132.0f, 7.0f);
        // The strip is painted before the illustration, which draws over it.
        paintIllustration (g, productId);
    }
}

void paintPanelMeters (juce::Graphics& g, int productId, const veksuite::ProductDescriptor& descriptor, int designHeight,
                       const PanelReadings& readings)
{
    juce::Graphics::ScopedSaveState saved (g);
    clipToPanel (g, productId, designHeight);

    // Ids 11 to 18 get only the level line, ids 2 to 10 the reduction box, and every other id the
    // waveform box.
    if (hasSpectrumView (productId))
        meters::paintLevelLine (g, productId, readings.inputDb, readings.outputDb, readings.reduction, panelTextColour (juce::Colour (descriptor.accent)));
    else if (productId >= 2 && productId <= 10)
        meters::paintReductionBox (g, readings.reduction);
    else
        meters::paintWaveformBox (g, readings.waveform, readings.waveformLength);

    // The IN/OUT meters go with the reduction and waveform boxes, never with the level line.
    if (! hasSpectrumView (productId))
        meters::paintLevelMeters (g, readings.inputDb, readings.outputDb);
}

} // namespace vekhardware
