/*
 * Screens state text before JUCE parses it. One forward scan checks size and strict UTF-8, then
 * walks the tags counting nesting depth and '&' references, and refuses declarations, repeated
 * attributes and anything cut off mid-tag. Separate helpers accept only plain decimal numbers
 * below float's range and exact integer spellings.
 */
#include "StateText.h"

#include <array>
#include <cstdint>
#include <string>

namespace statetext
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }
bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the digit run starting at i.
std::size_t digitsFrom (std::string_view text, std::size_t i)
{
    std::size_t end = i;
    while (end < text.size() && isDigit (text[end]))
        ++end;
    return end - i;
}

// Scans one start tag from just after its '<'. Counts the references in attribute values, refuses
// a repeated attribute, and tells whether the tag closes itself. Returns the index after the tag,
// or npos when the tag is malformed or breaks a bound.
std::size_t scanStartTag (std::string_view text, std::size_t i, int& references, bool& selfClosing)
{
    const auto n = text.size();
    while (i < n && ! isSpace (text[i]) && text[i] != '/' && text[i] != '>')
        ++i;

    // Names are views into the text, so comparing them needs no copies.
    std::array<std::string_view, maxAttributesPerTag> names;
    int count = 0;
    for (;;)
    {
        while (i < n && isSpace (text[i]))
            ++i;
        if (i >= n)
            return std::string_view::npos;
        if (text[i] == '>')
        {
            selfClosing = false;
            return i + 1;
        }
        if (text[i] == '/')
        {
            selfClosing = true;
            return (i + 1 < n && text[i + 1] == '>') ? i + 2 : std::string_view::npos;
        }

        const auto nameStart = i;
        while (i < n && ! isSpace (text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/')
            ++i;
        const auto name = text.substr (nameStart, i - nameStart);
        while (i < n && isSpace (text[i]))
            ++i;
        if (name.empty() || i >= n || text[i] != '=')
            return std::string_view::npos;
        ++i;
        while (i < n && isSpace (text[i]))
            ++i;
        if (i >= n || (text[i] != '"' && text[i] != '\''))
            return std::string_view::npos;
        // The value ends at the next occurrence of its own quote character, so the other quote may
        // appear inside it.
        const auto valueEnd = text.find (text[i], i + 1);
        if (valueEnd == std::string_view::npos)
            return std::string_view::npos;
        // References in attribute values share the document-wide counter with those in text, so
        // one bound covers both.
        for (auto k = i + 1; k < valueEnd; ++k)
            if (text[k] == '&' && ++references > maxReferences)
                return std::string_view::npos;
        i = valueEnd + 1;

        // This is checked after the value is scanned: with maxAttributesPerTag at 64, the 65th
        // attribute of a tag is refused.
        if (count == maxAttributesPerTag)
            return std::string_view::npos;
        for (int earlier = 0; earlier < count; ++earlier)
            if (names[(std::size_t) earlier] == name)
                return std::string_view::npos;
        names[(std::size_t) count++] = name;
    }
}
} // namespace

bool isStrictUtf8 (std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const auto n = text.size();
    for (std::size_t i = 0; i < n;)
    {
        const unsigned lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        std::uint32_t codePoint, smallest;
        // The lead byte picks the sequence length and the smallest code point that length may
        // encode. Bare continuation bytes (0x80 to 0xBF) and leads from 0xF8 up fall to the else
        // and fail.
        if ((lead & 0xe0) == 0xc0)      extra = 1, codePoint = lead & 0x1f, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0) extra = 2, codePoint = lead & 0x0f, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0) extra = 3, codePoint = lead & 0x07, smallest = 0x10000;
        else return false;

        // The last continuation byte sits at i + extra, so it must be below n; a sequence cut off
        // by the end of the text fails.
        if (i + (std::size_t) extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = bytes[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // For example, C0 80 decodes to 0, below 0x80, so that overlong form is refused; ED A0 80
        // decodes to 0xD800, a surrogate.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

bool isAcceptableXmlText (std::string_view text)
{
    if (text.size() > maxTextBytes || ! isStrictUtf8 (text))
        return false;

    const auto n = text.size();
    int depth = 0, references = 0;
    for (std::size_t i = 0; i < n;)
    {
        if (text[i] == '&')
        {
            // Outside tags each '&' counts, whether or not it starts a valid reference.
            if (++references > maxReferences)
                return false;
            ++i;
            continue;
        }
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        if (i + 1 >= n || text[i + 1] == '!') // declarations, comments and CDATA have no place here
            return false;

        // A processing instruction such as the XML declaration is skipped whole, up to its "?>".
        if (text[i + 1] == '?')
        {
            const auto end = text.find ("?>", i + 2);
            if (end == std::string_view::npos)
                return false;
            i = end + 2;
        }
        else if (text[i + 1] == '/')
        {
            const auto end = text.find ('>', i + 2);
            // A closing tag only lowers the depth; more closes than opens makes the depth negative
            // and fails.
            if (end == std::string_view::npos || --depth < 0)
                return false;
            i = end + 1;
        }
        else
        {
            bool selfClosing = false;
            i = scanStartTag (text, i + 1, references, selfClosing);
            // Self-closing tags add no depth; with maxNesting at 4, a fifth open level fails.
            if (i == std::string_view::npos || (! selfClosing && ++depth > maxNesting))
                return false;
        }
    }
    return true;
}

bool isPlainNumber (std::string_view text)
{
    if (text.empty() || text.size() > 40)
        return false;
    const std::size_t sign = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::size_t i = sign;
    const auto whole = digitsFrom (text, i);
    i += whole;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.')
    {
        fraction = digitsFrom (text, i + 1);
        i += 1 + fraction;
    }
    if (whole + fraction == 0)
        return false;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const auto digits = digitsFrom (text, i);
        // At most three exponent digits keep stoi far from overflow.
        if (digits == 0 || digits > 3)
            return false;
        exponent = std::stoi (std::string (text.substr (i, digits))) * (negative ? -1 : 1);
        i += digits;
    }
    if (i != text.size())
        return false;

    // Within float's range (below 1e38): beyond it the value could not be held by a parameter.
    std::size_t leadingZeros = 0;
    // Leading zeros are skipped so they do not inflate the magnitude. For "-0012.5e3": whole 4,
    // zeros 2, exponent 3, giving 4 - 2 - 1 + 3 = 4, which is accepted. "1e38" gives 38 and fails;
    // "9.9e37" gives 37 and passes.
    while (leadingZeros < whole && text[sign + leadingZeros] == '0')
        ++leadingZeros;
    return (int) (whole - leadingZeros) - 1 + exponent < 38;
}

bool isExactInteger (std::string_view text, int expected)
{
    // The text is compared with std::to_string's spelling, so "053", "+53" or " 53" never match,
    // and a negative expected value always fails.
    return expected >= 0 && text == std::to_string (expected);
}

} // namespace statetext
