#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Hand-made state blobs for the state tests and benchmarks.

// The blob framing of JUCE's binary XML: "VC2!", a 32-bit little-endian length, the text, a zero.
inline juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    const auto text = xmlText.toStdString();
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A piece repeated, built as a std::string: appending to a juce::String measures it each time.
inline juce::String repeated (const char* piece, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += piece;
    return juce::String (result);
}
