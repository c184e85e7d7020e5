#pragma once

#include "engines/instrument/InstrumentEngine.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

// An Instrument engine prepared at a rate, with its parameter values set by row id, rendering
// frames into left and right vectors.
class InstrumentRig
{
public:
    explicit InstrumentRig (int productId, double sampleRate = 48000.0)
        : product (productId), rate (sampleRate), engine (productId), descriptor (veksuite::buildInstrumentDescriptor (productId))
    {
        for (int row = 0; row < descriptor.count; ++row)
            values[(std::size_t) row] = descriptor.specs[row].defaultValue;
        engine.prepare (rate, 512);
    }

    InstrumentRig& set (const char* id, float value)
    {
        values[(std::size_t) row (id)] = value;
        return *this;
    }

    int row (const char* id) const
    {
        for (int row = 0; row < descriptor.count; ++row)
            if (std::strcmp (descriptor.specs[row].id, id) == 0)
                return row;
        throw std::invalid_argument (id);
    }

    // Appends frames to left and right and returns the index of the first new frame.
    std::size_t render (int frames)
    {
        const auto first = left.size();
        for (int i = 0; i < frames; ++i)
        {
            float l = 0.5f, r = -0.5f; // an instrument ignores its input
            engine.process (l, r, values.data());
            left.push_back (l);
            right.push_back (r);
        }
        return first;
    }

    int product;
    double rate;
    veksuite::InstrumentEngine engine;
    veksuite::ProductDescriptor descriptor;
    std::array<float, veksuite::maxParameters> values {};
    std::vector<float> left, right;
};
