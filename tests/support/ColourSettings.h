#pragma once

#include "catalogue/ProductDescriptor.h"

// Parameter values for a Colour product: its rows' defaults, changed row by row.
struct ColourSettings
{
    explicit ColourSettings (veksuite::ProductId id) : descriptor (veksuite::buildColourDescriptor (id))
    {
        for (int row = 0; row < descriptor.count; ++row)
            values[row] = descriptor.specs[row].defaultValue;
    }
    ColourSettings& set (int row, float value)
    {
        values[row] = value;
        return *this;
    }
    ColourSettings& output (float dB) { return set (descriptor.count - 2, dB); }
    ColourSettings& mix (float fraction) { return set (descriptor.count - 1, fraction); }
    // Every row but Output and Mix at its minimum or maximum.
    ColourSettings& extreme (bool maximum)
    {
        for (int row = 0; row < descriptor.count - 2; ++row)
            values[row] = maximum ? descriptor.specs[row].maximum : descriptor.specs[row].minimum;
        return *this;
    }

    veksuite::ProductDescriptor descriptor;
    float values[veksuite::maxParameters] = {};
};
