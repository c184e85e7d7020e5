/*
 * Turns a product's fixed section table into rectangles. computePanelLayout sets panelTop and
 * feeds each table entry to addSection, which records the section box, gives every row a caption
 * and a control rectangle, and raises bottom. Each row the table left unplaced then gets a
 * one-line section of its own below the rest. designHeightFor runs the whole layout again only to
 * read bottom.
 */
#include "PanelLayout.h"
#include "PanelSections.h"

#include <algorithm>

namespace
{
constexpr int rowPitch = 148;
constexpr int captionHeight = 34;
constexpr int controlHeight = 108;
constexpr int sectionChrome = 38;

bool hasSpectrumView (int productId) { return productId >= 11 && productId <= 18; }
bool isInstrument (int productId) { return productId >= 55 && productId <= 62; }
} // namespace

void PanelLayout::addSection (const char* title, int x, int yOffset, int width, int columns, const int* rows, int rowCount)
{
    const int top = yOffset + panelTop;
    // Ceiling division: 5 rows in 2 columns make 3 lines.
    const int lines = (rowCount + columns - 1) / columns;
    const PanelRect bounds { x + 50, top, width, lines * rowPitch + sectionChrome };
    // The section list is bounded; rows keep their places even if a section box has no slot.
    if (sectionCount < maxSections)
        sections[(std::size_t) sectionCount++] = { bounds, title };

    for (int k = 0; k < rowCount; ++k)
    {
        const int column = k % columns, line = k / columns;
        // A column's left edge is m / columns, and its width is the distance to the next edge, so
        // the columns tile width - 16 with no rounding gap. For width 500 in 3 columns the edges
        // are 0, 161 and 322, and the widths are 161, 161 and 162.
        const int m = (width - 16) * column;
        const int columnWidth = (m + width - 16) / columns - m / columns;
        const PanelRect caption { x + m / columns + 58, top + rowPitch * line + 32, columnWidth, captionHeight };
        // A row index from the table selects the slot, so a row listed twice keeps only its last
        // placement.
        captionRects[(std::size_t) rows[k]] = caption;
        controlRects[(std::size_t) rows[k]] = { caption.x + 3, top + rowPitch * line + 68, columnWidth - 6, controlHeight };
    }
    // bottom only grows, starting from 260, so a product with no sections still ends at 260.
    bottom = std::max (bottom, bounds.bottom());
}

PanelLayout computePanelLayout (int productId, const veksuite::ProductDescriptor& descriptor)
{
    PanelLayout layout;
    // Products 11 to 18 start their panel 130 units lower, under the spectrum view.
    layout.panelTop = hasSpectrumView (productId) ? 400 : 270;

    for (const auto& section : sectionsOf (productId))
        layout.addSection (section.title, section.x, section.yOffset, section.width, section.columns, section.rows, section.rowCount);

    // Every row the table does not place gets a full-width section of its own below the rest.
    int top = layout.bottom + 16;
    for (int row = 0; row < std::min (descriptor.count, veksuite::maxParameters); ++row)
    {
        const auto& control = layout.controlRects[(std::size_t) row];
        // A row no section placed still has the default zero-size rectangle, and that is how it is
        // found here.
        if (control.width > 0 && control.height > 0)
            continue;
        if (layout.sectionCount < PanelLayout::maxSections)
            layout.sections[(std::size_t) layout.sectionCount++] = { { 50, top, 1000, 186 }, "ADDITIONAL CONTROL" };
        layout.captionRects[(std::size_t) row] = { 58, top + 32, 984, captionHeight };
        layout.controlRects[(std::size_t) row] = { 61, top + 68, 978, controlHeight };
        layout.bottom = std::max (layout.bottom, top + 186);
        top = layout.bottom + 16;
    }
    return layout;
}

int designHeightFor (int productId, const veksuite::ProductDescriptor& descriptor)
{
    // The footer adds 45 units, or 125 for ProductIds 55 to 62.
    return computePanelLayout (productId, descriptor).bottom + (isInstrument (productId) ? 125 : 45);
}
