/*
 * Turns the render command's arguments into a RenderRequest, using one table of the options that
 * take a value. The table gives the option names that CommandLine is told take values and the text
 * renderUsage prints. It also gives each option a store function, which writes the field and
 * returns an empty string when the value is accepted, or the reason otherwise. parseRenderRequest
 * copies the positionals and --set settings, then runs the store of each option present in table
 * order and stops at the first rejection. Last, it rejects a request that has both --midi and
 * --notes.
 */
#include "RenderOptions.h"
#include "CommandLine.h"

namespace
{
// Accepts digits with at most one dot, such as "2.5" or "12". It rejects "1.2.3", whose first and
// last dots differ, and any sign or exponent, so a negative time never gets through.
bool isNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.") && trimmed.indexOfChar ('.') == trimmed.lastIndexOfChar ('.');
}

// One row per option that takes a value: its name, what the value is, and how it is stored.
// The parser returns an empty text when the value is accepted, else the reason.
struct RenderOption
{
    const char* name;
    const char* value;
    juce::String (*store) (const juce::String& value, RenderRequest& request);
};

const RenderOption renderOptions[] = {
    { "--product", "ID", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.productId = value.getIntValue();
         // The digit and two-character checks guard the range test: "7" passes, "-1" fails the
         // digit check, "063" fails the length and "63" fails the upper bound.
         return value.containsOnly ("0123456789") && value.isNotEmpty() && value.length() <= 2 && request.productId <= 62
                    ? juce::String() : "--product must be a ProductId from 0 to 62";
     } },
    { "--block", "N", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.blockSize = value.getIntValue();
         // An empty value reads as 0 and fails the lower bound.
         return value.containsOnly ("0123456789") && request.blockSize >= 1 && request.blockSize <= 65536
                    ? juce::String() : "--block must be between 1 and 65536";
     } },
    { "--bypass-at", "SECONDS", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.bypassSeconds = value.getDoubleValue();
         return isNumber (value) ? juce::String() : "--bypass-at must be a time in seconds";
     } },
    { "--midi", "FILE.mid", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.midiPath = value;
         return {};
     } },
    { "--notes", "\"C4@0:1/100,...\"", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.noteList = value;
         return {};
     } },
    { "--ir", "RESPONSE.wav", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.impulsePath = value;
         return {};
     } },
    { "--seconds", "S", [] (const juce::String& value, RenderRequest& request) -> juce::String {
         request.seconds = value.getDoubleValue();
         // "0" passes isNumber but not seconds > 0, so a zero length is rejected.
         return isNumber (value) && request.seconds > 0.0 && request.seconds <= 3600.0 ? juce::String() : "--seconds must be between 0 and 3600";
     } },
};
} // namespace

juce::String renderUsage()
{
    juce::String usage ("usage: vek-host render <bundle> | --product <id>, then <in.wav> <out.wav> for effects or <out.wav> for instruments;"
                        " [--set \"<parameter name>=<value>\"]...");
    for (const auto& option : renderOptions)
        usage << " [" << option.name << " " << option.value << "]";
    return usage;
}

bool parseRenderRequest (const juce::StringArray& arguments, RenderRequest& request, juce::String& error)
{
    juce::StringArray names;
    for (const auto& option : renderOptions)
        names.add (option.name);

    const CommandLine line (arguments, names);
    if (line.error.isNotEmpty())
    {
        error = line.error + "; " + renderUsage();
        return false;
    }
    request.positional = line.positional;
    request.settings = line.settings;
    for (const auto& option : renderOptions)
    {
        if (! line.options.containsKey (option.name))
            continue;
        // Stores run in table order, not command-line order, so with several bad values the reason
        // reported belongs to the earliest in the table.
        error = option.store (line.options[option.name], request);
        if (error.isNotEmpty())
            return false;
    }
    if (request.midiPath.isNotEmpty() && request.noteList.isNotEmpty())
    {
        error = "give the notes either with --midi or with --notes";
        return false;
    }
    return true;
}
