/*
 * Turns the raw bytes of a blacklist file into lines, and lines back into bytes. splitLines looks
 * at the byte-order mark and hands the rest to splitBytes or splitUtf16; both feed a
 * LineCollector, which decides where lines end and drops blank ones. Splitting checks no encoding
 * of plain bytes: a broken line comes through as it stands, and entryOf refuses it later. That
 * lets a caller use the good entries and still write the odd lines back, so keep the check out of
 * the splitting.
 */
#include "BlacklistFileText.h"

namespace PluginScanner::BlacklistFileText
{
    namespace
    {
        // Looks at single bytes, which is enough for UTF-8: the bytes of longer characters are
        // 0x80 or above and match none of these. An empty line is blank too.
        bool isBlank (const Line& line)
        {
            for (auto c : line)
                if (c != ' ' && c != '\t' && c != '\v' && c != '\f')
                    return false;
            return true;
        }

        // Expects a code point up to 0x10ffff that is no surrogate; splitUtf16 sees to both. The
        // lead byte takes the top bits and each following byte six more: U+00E9 becomes 0xc0 | 3
        // and 0x80 | 0x29, so c3 a9.
        void appendUtf8 (Line& line, juce::uint32 c)
        {
            if (c < 0x80)
            {
                line += (char) c;
            }
            else if (c < 0x800)
            {
                line += (char) (0xc0 | (c >> 6));
                line += (char) (0x80 | (c & 0x3f));
            }
            else if (c < 0x10000)
            {
                line += (char) (0xe0 | (c >> 12));
                line += (char) (0x80 | ((c >> 6) & 0x3f));
                line += (char) (0x80 | (c & 0x3f));
            }
            else
            {
                line += (char) (0xf0 | (c >> 18));
                line += (char) (0x80 | ((c >> 12) & 0x3f));
                line += (char) (0x80 | ((c >> 6) & 0x3f));
                line += (char) (0x80 | (c & 0x3f));
            }
        }

        /** Gathers lines from a stream of characters (bytes, or UTF-16 units) that ends lines
            at '\n', "\r\n" and a lone '\r'. */
        struct LineCollector
        {
            std::vector<Line> lines;
            Line current;
            // Carried from one character to the next, so that the line feed of a "\r\n" is
            // swallowed instead of ending a second line.
            bool afterCarriageReturn = false;

            void endLine()
            {
                if (! isBlank (current))
                    lines.push_back (std::move (current));
                current.clear();
            }

            /** True when c ended a line (or finished one that a '\r' ended). */
            bool lineEndFor (juce::uint32 c)
            {
                // The exchange clears the flag whatever c is, so only a line feed directly after
                // the carriage return is swallowed.
                if (std::exchange (afterCarriageReturn, false) && c == '\n')
                    return true;
                if (c == '\n' || c == '\r')
                {
                    endLine();
                    afterCarriageReturn = c == '\r';
                    return true;
                }
                return false;
            }

            std::vector<Line> finish (bool whole)
            {
                // What follows the last line end is a line of its own, unless it may be cut.
                if (whole)
                    endLine();
                return std::move (lines);
            }
        };

        std::vector<Line> splitBytes (const juce::uint8* b, size_t size, bool whole)
        {
            LineCollector collector;
            for (size_t i = 0; i < size; ++i)
                if (! collector.lineEndFor (b[i]))
                    collector.current += (char) b[i];
            return collector.finish (whole);
        }

        std::vector<Line> splitUtf16 (const juce::uint8* b, size_t size, bool littleEndian, bool whole)
        {
            const auto unitAt = [&] (size_t i) -> juce::uint32
            {
                return littleEndian ? (juce::uint32) (b[i] | (b[i + 1] << 8)) : (juce::uint32) ((b[i] << 8) | b[i + 1]);
            };

            LineCollector collector;
            // Steps over whole two-byte units; an odd last byte is ignored.
            for (size_t i = 0; i + 1 < size; i += 2)
            {
                auto c = unitAt (i);
                if (collector.lineEndFor (c))
                    continue;

                if (c >= 0xd800 && c < 0xdc00 && i + 3 < size)
                {
                    // Only a matching low half is consumed: d83d de00 gives 0x10000 + (0x3d << 10)
                    // + 0x200 = 0x1f600. After a lone high half the next unit is read on its own,
                    // so a line end there still counts.
                    if (const auto low = unitAt (i + 2); low >= 0xdc00 && low < 0xe000)
                    {
                        c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                        i += 2;
                    }
                }
                if (c >= 0xd800 && c < 0xe000)
                    c = 0xfffd;
                appendUtf8 (collector.current, c);
            }
            return collector.finish (whole);
        }

        bool isWellFormedUtf8WithoutZero (const Line& line)
        {
            const auto* b = reinterpret_cast<const juce::uint8*> (line.data());
            const auto size = line.size();
            for (size_t i = 0; i < size;)
            {
                const auto first = b[i];
                if (first == 0)
                    return false;
                if (first < 0x80)
                {
                    ++i;
                    continue;
                }

                // The lead byte fixes how many bytes follow, and `smallest` is the least code
                // point that needs that length: c0 80 would decode to 0, below 0x80, and is
                // refused.
                int more = 0;
                juce::uint32 c = 0, smallest = 0;
                if ((first & 0xe0) == 0xc0)      { more = 1; c = first & 0x1fu; smallest = 0x80; }
                else if ((first & 0xf0) == 0xe0) { more = 2; c = first & 0x0fu; smallest = 0x800; }
                else if ((first & 0xf8) == 0xf0) { more = 3; c = first & 0x07u; smallest = 0x10000; }
                else return false;

                // i + more is the index of the character's last byte, so a character cut short is
                // refused before anything past the end is read.
                if (i + (size_t) more >= size)
                    return false;
                for (int k = 1; k <= more; ++k)
                {
                    const auto next = b[i + (size_t) k];
                    if ((next & 0xc0) != 0x80)
                        return false;
                    c = (c << 6) | (next & 0x3fu);
                }
                // No overlong forms, no surrogates, nothing beyond Unicode.
                if (c < smallest || (c >= 0xd800 && c < 0xe000) || c > 0x10ffff)
                    return false;
                i += (size_t) more + 1;
            }
            return true;
        }
    }

    std::vector<Line> splitLines (const void* data, size_t size, bool whole)
    {
        const auto* b = static_cast<const juce::uint8*> (data);
        // The size is tested before the bytes, so empty data, even with a null pointer, falls
        // through to splitBytes and yields no lines.
        if (size >= 2 && b[0] == 0xff && b[1] == 0xfe)
            return splitUtf16 (b + 2, size - 2, true, whole);
        if (size >= 2 && b[0] == 0xfe && b[1] == 0xff)
            return splitUtf16 (b + 2, size - 2, false, whole);
        if (size >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf)
            return splitBytes (b + 3, size - 3, whole);
        return splitBytes (b, size, whole);
    }

    std::optional<juce::String> entryOf (const Line& line)
    {
        if (! isWellFormedUtf8WithoutZero (line))
            return std::nullopt;
        return juce::String::fromUTF8 (line.data(), (int) line.size());
    }

    Line lineOf (const juce::String& entry)
    {
        return entry.toStdString();
    }

    std::string join (const std::vector<Line>& lines, size_t first)
    {
        std::string text;
        for (auto i = first; i < lines.size(); ++i)
        {
            // The line feed goes between lines, not after the last; a `first` at or past the end
            // gives an empty text.
            if (i > first)
                text += '\n';
            text += lines[i];
        }
        return text;
    }
}
