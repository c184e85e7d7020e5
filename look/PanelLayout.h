#pragma once

#include "catalogue/ProductDescriptor.h"

#include <array>

// Where a product's controls sit: titled sections in a design space 1100 units wide, one control
// and one caption rectangle per parameter row. A pure function of the ProductId and descriptor.

constexpr int designWidth = 1100;

struct PanelRect
{
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator== (const PanelRect& other) const { return x == other.x && y == other.y && width == other.width && height == other.height; }
};

struct PanelSection
{
    PanelRect bounds;
    const char* title = "";
};

struct PanelLayout
{
    static constexpr int maxSections = 16;

    std::array<PanelRect, veksuite::maxParameters> controlRects {};
    std::array<PanelRect, veksuite::maxParameters> captionRects {};
    std::array<PanelSection, maxSections> sections {};
    int sectionCount = 0;
    int bottom = 260;
    int panelTop = 270; // 400 under the spectrum view of the equalisers

    // Adds a section of ceil(rows / columns) lines at (x + 50, yOffset + panelTop) and places its
    // rows column by column, line by line.
    void addSection (const char* title, int x, int yOffset, int width, int columns, const int* rows, int rowCount);
};

PanelLayout computePanelLayout (int productId, const veksuite::ProductDescriptor& descriptor);

// The design height of a product's window: the panel's bottom plus the footer, and room for the
// on-screen keyboard of the instruments.
int designHeightFor (int productId, const veksuite::ProductDescriptor& descriptor);
