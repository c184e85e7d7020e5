#pragma once

#include <juce_core/juce_core.h>

// What vek-host render is asked to do, read from its command line through one table of options.
struct RenderRequest
{
    juce::StringArray positional; // [<bundle>] [<in.wav>] <out.wav>
    juce::StringArray settings;   // "--set <parameter name>=<value>", in order
    int productId = -1;           // --product: the Processor of this ProductId instead of a bundle
    int blockSize = 512;
    double bypassSeconds = -1.0;  // --bypass-at; negative when bypass stays as set
    double seconds = -1.0;        // --seconds: an instrument's render length; negative for "until the notes end"
    juce::String midiPath;        // --midi <file.mid>
    juce::String noteList;        // --notes "<note>@<start>:<length>[/<velocity>],..."
    juce::String impulsePath;     // --ir <file>: Boxwood's cabinet impulse response

    bool fromProduct() const { return productId >= 0; }
    bool hasNotes() const { return midiPath.isNotEmpty() || noteList.isNotEmpty(); }
};

// Reads the command line into a request; on failure returns false with a one-line reason.
bool parseRenderRequest (const juce::StringArray& arguments, RenderRequest& request, juce::String& error);

// "usage: vek-host render ..." with every option of the table.
juce::String renderUsage();
