#pragma once

// The fixed section table of every product's panel: titles, the rows each section holds in
// placement order, and where the section sits (x, yOffset, width, columns).

struct SectionSpec
{
    const char* title;
    int x, yOffset, width, columns;
    int rows[9];
    int rowCount;
};

struct SectionList
{
    const SectionSpec* first = nullptr;
    int count = 0;
    const SectionSpec* begin() const { return first; }
    const SectionSpec* end() const { return first + count; }
};

// The sections of a product; empty for ProductIds without a table (0, 1 and unknown ids).
SectionList sectionsOf (int productId);
