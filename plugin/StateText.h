#pragma once

#include <cstddef>
#include <string_view>

// Checks on the text of a state blob or preset file, made before any of it reaches JUCE's XML
// parser or number conversion. The parser recurses once per nesting level, appends each entity
// character by character and accepts repeated attributes, and its number conversion can overflow;
// none of that can be met by text that passes these checks. The bounds are far above anything
// this plug-in writes (its largest state, with a 2048-sample cabinet response, is under 16 KiB).
namespace statetext
{

constexpr std::size_t maxTextBytes = 256 * 1024;
constexpr int maxNesting = 4;            // the format nests two levels: VekState, then PARAM
constexpr int maxReferences = 4096;      // &amp; and the like, in names and text
constexpr int maxAttributesPerTag = 64;

// Strict UTF-8: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF, no truncation.
bool isStrictUtf8 (std::string_view text);

// The text is strict UTF-8 within the size bound, nests at most maxNesting elements, holds at most
// maxReferences references, repeats no attribute inside a tag and has no declarations (<!...>).
bool isAcceptableXmlText (std::string_view text);

// A plain finite decimal number as this plug-in writes them: optional sign, digits with an optional
// fraction, an optional exponent; at most 40 characters.
bool isPlainNumber (std::string_view text);

// Exactly the decimal form of a non-negative integer: digits only, no sign, space or leading zero.
bool isExactInteger (std::string_view text, int expected);

} // namespace statetext
