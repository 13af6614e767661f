#include "StateBlob.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <strings.h>

namespace StateBlob
{
namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!", as the framework writes it

/** Walks the text as the framework's XML reader does, up to the end of the first element,
    counting nesting, elements and attributes without building anything. Wherever the two might
    read a text differently (anything the product never writes: names with other than ASCII
    letters, digits and "_-:.", entities other than the five named ones and character codes,
    instructions or a document type, attributes without quotes), the walk gives up and the
    text is refused: the framework goes on reading after many of its own errors, so it cannot
    be left to fail by itself. */
class LimitWalk
{
public:
    explicit LimitWalk (const char* text) : p (text) {}

    bool withinLimits()
    {
        if (! skipSpace (true) || *p != '<')
            return true; // no element: the framework reads nothing

        bool opened = false;

        if (! readTag (opened))
            return false;

        for (int depth = opened ? 1 : 0; depth > 0;)
        {
            if (*p == 0)
                return true;

            if (*p == '&')
            {
                if (! skipEntity())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return true;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return true;
            }
            else if (p[1] == '/')
            {
                if (! skipPast (2, ">"))
                    return true;

                --depth;
            }
            else
            {
                // Instructions land here and are refused: inside an element, the framework's
                // reader loops for ever on one that text follows.
                opened = false;

                if (! readTag (opened) || (opened && ++depth > maxDepth))
                    return false;
            }
        }

        return true;
    }

private:
    static bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool startsWith (const char* text) const { return std::strncmp (p, text, std::strlen (text)) == 0; }

    bool startsWithIgnoringCase (const char* text) const { return strncasecmp (p, text, std::strlen (text)) == 0; }

    /** Moves past the first occurrence of end after skipping some characters; false at the end
        of the text, where the framework stops reading too. */
    bool skipPast (size_t skip, const char* end)
    {
        const auto* found = std::strstr (p + skip, end);

        if (found == nullptr)
            return false;

        p = found + std::strlen (end);
        return true;
    }

    /** White space and comments, and instructions where allowed; false at the end. */
    bool skipSpace (bool instructionsAllowed)
    {
        for (;;)
        {
            while (isSpace (*p))
                ++p;

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (instructionsAllowed && startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return *p != 0;
            }
        }
    }

    bool skipEntity()
    {
        for (const auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        if (p[1] != '#')
            return false;

        const bool hex = p[2] == 'x' || p[2] == 'X';
        const char* digit = p + (hex ? 3 : 2);
        int digits = 0;

        for (; *digit != ';'; ++digit, ++digits)
            if (! (hex ? isHexDigit (*digit) : (*digit >= '0' && *digit <= '9')) || digits == (hex ? 8 : 12))
                return false;

        if (digits == 0)
            return false;

        p = digit + 1;
        return true;
    }

    /** An element's start, from its "<": sets opened unless the element is empty. */
    bool readTag (bool& opened)
    {
        if (! isNameChar (*++p))
            return false;

        if (++elements > maxElements)
            return false;

        while (isNameChar (*p))
            ++p;

        for (int attributes = 0;;)
        {
            if (! skipSpace (false))
                return true;

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                opened = true;
                return true;
            }

            if (! isNameChar (*p) || ++attributes > maxAttributesPerElement)
                return false;

            while (isNameChar (*p))
                ++p;

            if (! skipSpace (false) || *p++ != '=' || ! skipSpace (false))
                return false;

            const char quote = *p++;

            if (quote != '"' && quote != '\'')
                return false;

            while (*p != quote)
            {
                if (*p == 0)
                    return true;

                if (*p != '&')
                    ++p;
                else if (! skipEntity())
                    return false;
            }

            ++p;
        }
    }

    const char* p;
    int elements = 0;
};

/** Whether juce::String::getIntValue or getLargeIntValue would negate the lowest integer of
    its type, which overflows: a minus sign and digits whose value, wrapped as those readers
    wrap it, is 2^31 or 2^63. */
bool overflowsIntegerReading (const juce::String& text)
{
    auto c = text.getCharPointer().findEndOfWhitespace();

    if (*c != '-')
        return false;

    juce::uint32 low = 0;
    juce::uint64 wide = 0;

    for (++c; c.isDigit(); ++c)
    {
        low = low * 10 + (juce::uint32) (*c - '0');
        wide = wide * 10 + (juce::uint64) (*c - '0');
    }

    return low == 0x80000000u || wide == 0x8000000000000000ull;
}

/** Whether juce::String::getDoubleValue would overflow while adding up the exponent: a number
    whose exponent has ten significant digits or more, or whose whole part has so many digits
    that the two together may pass the int range. Sets whether the number is negative, has a
    digit other than 0 and a negative exponent. */
bool overflowsDecimalReading (const juce::String& text, bool& negative, bool& nonZero, bool& negativeExponent)
{
    auto c = text.getCharPointer().findEndOfWhitespace();
    negative = *c == '-';

    if (*c == '-' || *c == '+')
        ++c;

    juce::int64 wholeDigits = 0;
    bool digits = false;
    nonZero = false;

    for (bool point = false;; ++c)
    {
        if (c.isDigit())
        {
            digits = true;
            nonZero = nonZero || *c != '0';
            wholeDigits += point ? 0 : 1;
        }
        else if (*c == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (! digits || (*c != 'e' && *c != 'E'))
        return false;

    ++c;
    negativeExponent = *c == '-';

    if (*c == '-' || *c == '+')
        ++c;

    while (*c == '0')
        ++c;

    int exponentDigits = 0;

    for (; c.isDigit(); ++c)
        ++exponentDigits;

    return exponentDigits >= 10 || wholeDigits >= 100000000;
}

bool namesEachAttributeOnce (const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();

    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return false;

    for (const auto* child : element.getChildIterator())
        if (! namesEachAttributeOnce (*child))
            return false;

    return true;
}
} // namespace

juce::String readableNumberText (const juce::String& text)
{
    bool negative = false, nonZero = false, negativeExponent = false;

    if (overflowsDecimalReading (text, negative, nonZero, negativeExponent))
        return ! nonZero || negativeExponent ? "0" : (negative ? "-inf" : "inf");

    if (overflowsIntegerReading (text))
        return juce::String (-std::numeric_limits<int>::max());

    return text;
}

void makeValuesReadable (juce::ValueTree& state, const juce::StringArray& parameterIds)
{
    static const juce::Identifier value ("value");

    for (auto child : state)
    {
        const auto* stored = child.getPropertyPointer (value);

        if (stored == nullptr || ! stored->isString())
            continue;

        if (const auto text = stored->toString(), readable = readableNumberText (text); readable != text)
            child.setProperty (value, readable, nullptr);

        // "nan" reads as a number that no range clamps: that parameter starts from its default.
        // The framework connects a parameter to the first child with its id, whatever its type.
        if (parameterIds.contains (child.getProperty ("id").toString()) && std::isnan ((float) child.getProperty (value)))
            child.removeProperty (value, nullptr);
    }
}

bool isWellFormedUtf8 (const char* text, int length)
{
    // The framework's own check passes overlong forms, which its strings then size as the
    // shorter form and copy as they stand, writing past their end.
    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return false;

    const auto* p = reinterpret_cast<const unsigned char*> (text);

    for (const auto* end = p + length; p < end && *p != 0; ++p)
    {
        const auto lead = p[0];
        const auto next = p + 1 < end ? p[1] : 0;

        if (lead == 0xc0 || lead == 0xc1 || (lead == 0xe0 && next < 0xa0) || (lead == 0xf0 && next < 0x90) || lead >= 0xf5)
            return false;
    }

    return true;
}

bool isReadableXml (const char* text, int length)
{
    // The framework's strings step over a character's bytes without looking at them: a broken
    // sequence would carry its readers past the end of the text.
    return isWellFormedUtf8 (text, length) && LimitWalk (juce::String::fromUTF8 (text, length).toRawUTF8()).withinLimits();
}

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    const auto* start = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, storedLength);

    if (! isReadableXml (start, length))
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (start, length));

    if (xml == nullptr || ! namesEachAttributeOnce (*xml))
        return {};

    return xml;
}
} // namespace StateBlob
