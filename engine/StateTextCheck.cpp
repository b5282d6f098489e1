/*
 * Decides whether state bytes may go on to the framework's XML parser. stateTextOf unwraps the
 * eight-byte header and yields the text the framework would parse. isPlainStateDocument checks
 * that text in two stages: first that it is well-formed UTF-8 of XML characters, then one forward
 * pass of PlainDocumentReader. The reader holds only the text and a position, and keeps a stack of
 * open element names instead of recursing. isNumberTheReaderTakesExactly stands apart: it scans a
 * single number text the way the framework's number reader does, to find numbers that the reader
 * would change.
 */
#include "StateTextCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
constexpr std::uint32_t stateMagic = 0x21324356; // "VC2!"
// The magic word, then the text length, four bytes each.
constexpr int headerSize = 8;

// Byte by byte: a host's data pointer need not be aligned.
std::uint32_t readLittleEndian (const char* bytes) noexcept
{
    std::uint32_t value = 0;
    // Built from the last byte down, so the bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (std::uint8_t) bytes[i];
    return value;
}

bool isXmlWhiteSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only ASCII letters, '_' and ':' can start a name, so a name with any other letter is refused.
bool isNameStart (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isXmlCharacter (std::uint32_t c) noexcept
{
    // Tab, line feed, carriage return and everything from U+0020 up, leaving out the surrogates,
    // U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF, no sequence
// cut short) of characters that XML allows.
bool isXmlUtf8 (std::string_view text) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
    const auto size = text.size();

    for (std::size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        int extra = 0;
        std::uint32_t c = 0, smallest = 0;

        // The lead byte fixes how many bytes follow and the smallest code point the sequence may
        // carry; anything below that is an overlong form. A stray continuation byte, or a lead of
        // five or more bytes, falls to the final else.
        if (lead < 0x80)
        {
            c = lead;
        }
        else if ((lead & 0xe0) == 0xc0)
        {
            c = lead & 0x1fu;
            extra = 1;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            c = lead & 0x0fu;
            extra = 2;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            c = lead & 0x07u;
            extra = 3;
            smallest = 0x10000;
        }
        else
            return false;

        // A sequence cut short by the end is refused: at i = size - 3, a lead that needs three
        // more bytes has only two after it, and 3 <= 3 fails.
        if (size - i <= (std::size_t) extra && extra > 0)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3fu);
        }

        if (c < smallest || ! isXmlCharacter (c))
            return false;

        i += (std::size_t) extra + 1;
    }

    return true;
}

// A single forward pass over the text; every step consumes at least one character or fails.
class PlainDocumentReader
{
public:
    explicit PlainDocumentReader (std::string_view textToRead)
        : text (textToRead)
    {
    }

    // Accepts white space, an optional declaration, comments, one root element, and then only
    // comments and white space up to the very end; a second root element leaves pos short of the
    // end.
    bool readDocument()
    {
        skipWhiteSpace();

        // The XML declaration; any other processing instruction is refused below.
        if (startsWith ("<?xml") && isXmlWhiteSpace (peek (5)) && ! skipPast ("?>", 5))
            return false;

        if (! skipWhiteSpaceAndComments())
            return false;

        if (! readElements())
            return false;

        return skipWhiteSpaceAndComments() && pos == text.size();
    }

private:
    // Past the end it gives '\0', which no character test accepts, so every loop that tests peek
    // stops at the end of the text.
    char peek (std::size_t ahead = 0) const noexcept
    {
        return pos + ahead < text.size() ? text[pos + ahead] : '\0';
    }

    bool startsWith (std::string_view prefix) const noexcept
    {
        return text.substr (pos, prefix.size()) == prefix;
    }

    bool skipWhiteSpace() noexcept
    {
        const auto start = pos;
        while (pos < text.size() && isXmlWhiteSpace (text[pos]))
            ++pos;
        return pos > start;
    }

    // The search starts after the opener, so "<!-->" does not count as a closed comment.
    bool skipPast (std::string_view terminator, std::size_t from) noexcept
    {
        const auto end = text.find (terminator, pos + from);
        if (end == std::string_view::npos)
            return false;

        pos = end + terminator.size();
        return true;
    }

    bool skipWhiteSpaceAndComments() noexcept
    {
        for (;;)
        {
            skipWhiteSpace();

            if (! startsWith ("<!--"))
                return true;

            // A comment that is never closed fails the whole document.
            if (! skipPast ("-->", 4))
                return false;
        }
    }

    bool readName (std::string_view& name) noexcept
    {
        const auto start = pos;
        if (! isNameStart (peek()))
            return false;

        while (isNameChar (peek()))
            ++pos;

        name = text.substr (start, pos - start);
        return true;
    }

    // &amp; &lt; &gt; &quot; &apos;, &#decimal; or &#xhex; naming a character XML allows.
    bool readReference() noexcept
    {
        // Steps over the '&'.
        ++pos;

        for (const std::string_view named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (named))
            {
                pos += named.size();
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++pos;
        const auto hex = peek() == 'x';
        if (hex)
            ++pos;

        std::uint32_t code = 0;
        int digits = 0;
        for (;; ++pos, ++digits)
        {
            const auto c = peek();
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;

            if (value < 0)
                break;

            // At most six hex or seven decimal digits, leading zeros included. This still reaches
            // U+10FFFF and keeps the code far from overflowing 32 bits.
            if (digits == (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (std::uint32_t) value;
        }

        // A reference needs at least one digit and its ';', so "&#;" and "&#65" fail.
        if (digits == 0 || peek() != ';')
            return false;

        ++pos;
        // "&#0;" and "&#xD800;" are well formed but still fail here.
        return isXmlCharacter (code);
    }

    bool readAttributeValue() noexcept
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;

        ++pos;
        for (;;)
        {
            const auto c = peek();
            // The end check is needed as well: peek's '\0' matches neither quote, so without it an
            // unclosed value would keep stepping past the end. A raw '<' is refused inside a
            // value.
            if (pos >= text.size() || c == '<')
                return false;

            if (c == quote)
            {
                ++pos;
                return true;
            }

            if (c == '&')
            {
                if (! readReference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }
    }

    // After the '<' of a start tag: the name, the attributes, then "/>" or ">".
    bool readStartTag (std::string_view& name, bool& isEmpty)
    {
        if (! readName (name))
            return false;

        // The set holds views into the text, which outlives the call; a repeated attribute name
        // fails the element.
        std::unordered_set<std::string_view> attributeNames;

        for (;;)
        {
            // Remembered so that each attribute must be set off by white space from the name or
            // the previous value: <a b="1"c="2"> fails.
            const auto spaced = skipWhiteSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                isEmpty = true;
                return true;
            }

            if (peek() == '>')
            {
                ++pos;
                isEmpty = false;
                return true;
            }

            std::string_view attributeName;
            if (! spaced || ! readName (attributeName) || ! attributeNames.insert (attributeName).second)
                return false;

            skipWhiteSpace();
            // White space is allowed on both sides of '='.
            if (peek() != '=')
                return false;

            ++pos;
            skipWhiteSpace();
            if (! readAttributeValue())
                return false;
        }
    }

    // The root element and everything inside it, without recursion.
    bool readElements()
    {
        // Names of the elements opened and not yet closed, innermost last. The loop ends as soon
        // as the root closes, or at once when the root is empty.
        std::vector<std::string_view> open;

        do
        {
            if (! skipWhiteSpaceAndComments())
                return false;

            if (startsWith ("</"))
            {
                // An end tag with nothing open fails, including one that comes before any root.
                if (open.empty())
                    return false;

                pos += 2;
                std::string_view name;
                if (! readName (name) || name != open.back())
                    return false;

                skipWhiteSpace();
                if (peek() != '>')
                    return false;

                ++pos;
                open.pop_back();
                continue;
            }

            // Text, processing instructions, CDATA and document types are not part of a state.
            if (peek() != '<' || (int) open.size() == maximumStateDepth)
                return false;

            ++pos;
            std::string_view name;
            bool isEmpty = false;
            if (! readStartTag (name, isEmpty))
                return false;

            // An empty element opens and closes in one step and is never pushed.
            if (! isEmpty)
                open.push_back (name);
        } while (! open.empty());

        return true;
    }

    std::string_view text;
    std::size_t pos = 0;
};
} // namespace

std::string_view stateTextOf (const void* data, int sizeInBytes) noexcept
{
    // A size of exactly eight bytes holds a header and no text, so it is refused too.
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (readLittleEndian (bytes) != stateMagic)
        return {};

    // A length with its top bit set turns negative as an int and is refused along with zero.
    const auto length = (int) readLittleEndian (bytes + 4);
    if (length <= 0)
        return {};

    const auto* textStart = bytes + headerSize;
    // The text never reaches past what the caller handed in, however large the length field is:
    // 100 bytes with a length of 500 give at most 92.
    const auto available = (std::size_t) std::min (sizeInBytes - headerSize, length);
    const auto* zero = static_cast<const char*> (std::memchr (textStart, 0, available));
    return { textStart, zero != nullptr ? (std::size_t) (zero - textStart) : available };
}

bool isNumberTheReaderTakesExactly (std::string_view text) noexcept
{
    // What the reader does (JUCE 7's CharacterFunctions::readDoubleValue): it skips white
    // space, a sign, then digits and one point; it keeps up to 18 digits, not counting the
    // leading zeros before the point, and drops the rest, each dropped digit before the
    // point adding one to the exponent; then "e", a sign and the exponent's digits.
    constexpr int keptDigits = 18;
    constexpr int lowestExponent = -308, highestExponent = 309; // beyond these: 0 or infinity

    std::size_t pos = 0;
    const auto at = [&text] (std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };

    // White space as the reader knows it; a character beyond ASCII may be white space in
    // the running program's locale, so it is passed over too.
    while (pos < text.size() && (at (pos) == ' ' || (at (pos) >= '\t' && at (pos) <= '\r') || (unsigned char) at (pos) >= 0x80))
        ++pos;

    if (at (pos) == '-' || at (pos) == '+')
        ++pos;

    int kept = 0, droppedBeforePoint = 0;
    bool anyDigit = false, point = false;

    for (;; ++pos)
    {
        const auto c = at (pos);

        if (c == '.' && ! point)
        {
            point = true;
            continue;
        }

        if (! isDigit (c))
            break;

        anyDigit = true;
        // Zeros ahead of the point, before any kept digit, are leading zeros and are not counted.
        // After the point they count, so "0.001" keeps three digits.
        if (! point && kept == 0 && c == '0')
            continue;

        if (kept < keptDigits)
        {
            ++kept;
            continue;
        }

        // A non-zero digit past the eighteenth would be dropped and change the value:
        // "1234567890123456789" fails, while "1234567890123456780" only drops a zero.
        if (c != '0')
            return false;

        // Each zero dropped before the point adds one to the exponent, so enough of them alone
        // push it out of range.
        if (! point && ++droppedBeforePoint > highestExponent)
            return false;
    }

    // Text with no digits is the reader's to take as 0, so it passes.
    if (! anyDigit)
        return true;

    int exponent = 0;
    if (at (pos) == 'e' || at (pos) == 'E')
    {
        ++pos;
        const auto negative = at (pos) == '-';
        if (at (pos) == '-' || at (pos) == '+')
            ++pos;

        // Leading zeros of the exponent add nothing, and skipping them keeps them from tripping
        // the length limit below.
        while (at (pos) == '0')
            ++pos;

        for (; isDigit (at (pos)); ++pos)
        {
            exponent = exponent * 10 + (at (pos) - '0');
            // An exponent larger than 617 stays outside the limits whatever digits were dropped,
            // and stopping here keeps the int from overflowing.
            if (exponent > highestExponent - lowestExponent)
                return false;
        }

        if (negative)
            exponent = -exponent;
    }

    // Dropped digits shift the exponent: "1e300" passes and "1e310" fails.
    exponent += droppedBeforePoint;
    return exponent >= lowestExponent && exponent <= highestExponent;
}

bool isPlainStateDocument (std::string_view text)
{
    // Empty text fails. The UTF-8 check runs first, so the reader sees only complete sequences of
    // allowed characters and can test them byte by byte.
    return ! text.empty() && isXmlUtf8 (text) && PlainDocumentReader (text).readDocument();
}
