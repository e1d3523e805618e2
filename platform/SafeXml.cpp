#include "SafeXml.h"
#include "RegularFiles.h"
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ZB::SafeXml
{
    namespace
    {
        /** Entities in one attribute value times the value's length in bytes: at most about
            a quarter of a second of the parser's copying. Our own values hold a few entities. */
        constexpr juce::int64 maxAttributeEntityWork = juce::int64 { 1 } << 30;

        /** True when the bytes are well-formed UTF-8: no stray or missing continuation byte,
            no over-long form, no surrogate, nothing past U+10FFFF. The framework's text
            pointers trust every lead byte, so one that claims more bytes than follow would
            step its parser over the end of the text. */
        bool isWellFormedUtf8 (const char* text, const char* end)
        {
            const auto* p = reinterpret_cast<const juce::uint8*> (text);
            const auto* const last = reinterpret_cast<const juce::uint8*> (end);

            while (p < last)
            {
                // Eight plain ASCII bytes at a time: most of our texts are nothing else.
                if (last - p >= 8)
                {
                    juce::uint64 eight;
                    std::memcpy (&eight, p, 8);
                    if ((eight & 0x8080808080808080ull) == 0)
                    {
                        p += 8;
                        continue;
                    }
                }

                const auto lead = *p;
                if (lead < 0x80)
                {
                    ++p;
                    continue;
                }

                int extra = 0;
                juce::uint32 lowest = 0;
                if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; lowest = 0x80; }
                else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; lowest = 0x800; }
                else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; lowest = 0x10000; }
                else return false;

                if (last - p <= extra)
                    return false;

                auto code = (juce::uint32) (lead & (0x3f >> extra));
                for (int i = 1; i <= extra; ++i)
                {
                    if ((p[i] & 0xc0) != 0x80)
                        return false;
                    code = (code << 6) | (juce::uint32) (p[i] & 0x3f);
                }

                if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                    return false;
                p += extra + 1;
            }

            return true;
        }

        /** A forward-only reader over the bytes of the text; a zero byte ends the text,
            as it ends the framework's parser. */
        class Scanner
        {
        public:
            /** With a child name, the scan ends where the root's first child of that name
                closes (childEnd); the UTF-8 test is then left to the guard of that part. */
            Scanner (const char* text, size_t size, const Limits& l, std::string_view stopAfterChild = {})
                : p (text), end (text + size), limits (l), stopChild (stopAfterChild)
            {
                if (size == 0)
                    return;
                if (const auto* zero = static_cast<const char*> (std::memchr (p, 0, size)))
                    end = zero;
            }

            /** Which limit a refused text went over; notPlainXml when none. */
            Refusal overLimit = Refusal::notPlainXml;

            bool run()
            {
                if (stopChild.empty() && ! isWellFormedUtf8 (p, end))
                    return false;

                for (;;)
                {
                    // Text content up to the next markup; entities must be well formed.
                    if (! skipCharacterData ('<'))
                        return false;

                    if (p >= end)
                        return true;

                    if (startsWith ("<!--"))
                    {
                        if (! skipPast (4, "-->"))
                            return true;
                    }
                    else if (startsWith ("<![CDATA["))
                    {
                        if (! skipPast (9, "]]>"))
                            return true;
                    }
                    else if (startsWith ("<!"))
                    {
                        return false; // document types and entity declarations
                    }
                    else if (startsWith ("<?"))
                    {
                        // Only before the root element: the framework's parser loops forever
                        // on a processing instruction followed by text inside an element.
                        if (depth > 0)
                            return false;
                        if (! skipPast (2, "?>"))
                            return true;
                    }
                    else if (startsWith ("</"))
                    {
                        if (! scanCloseTag())
                            return false;
                    }
                    else
                    {
                        ++p;
                        if (depth >= limits.maxDepth || ++elements > limits.maxElements)
                        {
                            overLimit = depth >= limits.maxDepth ? Refusal::tooDeep : Refusal::tooManyElements;
                            return false;
                        }
                        if (! scanTag())
                            return false;
                    }

                    if (childEnd != nullptr)
                        return true;
                }
            }

            /** Where the child named at construction closes; null while it has not. */
            const char* childEnd = nullptr;

            /** The root element's name as it stands in the text (empty before it opens). */
            std::string_view rootName() const
            {
                return open.empty() ? std::string_view() : std::string_view (open.front().start, open.front().length);
            }

        private:
            const char* p;
            const char* end;
            const Limits& limits;
            std::string_view stopChild;
            int depth = 0, elements = 0;

            /** The names of the open elements, where they lie in the text (depth of them). */
            struct Name { const char* start; size_t length; };
            std::vector<Name> open;
            juce::int64 entitiesInRun = 0; // entities read since the attribute value began

            /** The element has just closed at p: the end of the scan when it is the root's child looked for. */
            void closed (const Name& name)
            {
                if (depth == 1 && ! stopChild.empty() && std::string_view (name.start, name.length) == stopChild)
                    childEnd = p;
            }

            static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

            static bool isNameChar (char c)
            {
                const auto u = (unsigned char) c;
                return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                       || u == '_' || u == '-' || u == ':' || u == '.';
            }

            bool startsWith (const char* literal) const
            {
                const auto length = std::strlen (literal);
                return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
            }

            bool startsWithIgnoringCase (const char* literal) const
            {
                const auto length = std::strlen (literal);
                if ((size_t) (end - p) < length)
                    return false;
                for (size_t i = 0; i < length; ++i)
                    if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) p[i]) != (juce::juce_wchar) literal[i])
                        return false;
                return true;
            }

            /** Moves past the first terminator after the opening; false when there is none,
                which leaves nothing more for the parser to read either. */
            bool skipPast (size_t openingLength, const char* terminator)
            {
                p += openingLength;
                const auto length = std::strlen (terminator);
                for (; p + length <= end; ++p)
                {
                    if (std::memcmp (p, terminator, length) == 0)
                    {
                        p += length;
                        return true;
                    }
                }
                p = end;
                return false;
            }

            void skipSpace()
            {
                while (p < end && isSpace (*p))
                    ++p;
            }

            bool skipName()
            {
                const auto* start = p;
                while (p < end && isNameChar (*p))
                    ++p;
                return p != start;
            }

            /** The five named entities and numeric character references, exactly as the
                parser reads them; any other ampersand is refused. */
            bool skipEntity()
            {
                ++p;
                for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
                {
                    if (startsWithIgnoringCase (named))
                    {
                        p += std::strlen (named);
                        return true;
                    }
                }

                if (p >= end || *p != '#')
                    return false;
                ++p;

                const bool hex = p < end && (*p == 'x' || *p == 'X');
                if (hex)
                    ++p;

                int digits = 0;
                while (p < end && *p != ';')
                {
                    const bool isDigit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p) >= 0
                                             : (*p >= '0' && *p <= '9');
                    if (! isDigit || ++digits > (hex ? 8 : 12))
                        return false;
                    ++p;
                }

                if (p >= end || digits == 0)
                    return false;
                ++p;
                return true;
            }

            /** The first c in [from, to), or to. */
            static const char* find (const char* from, const char* to, char c)
            {
                const auto* found = static_cast<const char*> (std::memchr (from, c, (size_t) (to - from)));
                return found != nullptr ? found : to;
            }

            /** Text up to the stop character (or the end), with well-formed entities; a '<'
                inside an attribute value (stop is its quote) is refused. It jumps from one
                byte that matters to the next: an entity never reaches past a '<' or a quote,
                so the run's end and its first '<' are found once. */
            bool skipCharacterData (char stop)
            {
                const auto* runEnd = find (p, end, stop);
                const auto* less = stop == '<' ? runEnd : find (p, runEnd, '<');

                for (;;)
                {
                    p = find (p, less, '&');
                    if (p == less)
                        return less == runEnd;

                    if (! skipEntity())
                        return false;
                    ++entitiesInRun;
                }
            }

            /** A close tag: "</", the name of the element it closes, white space, '>'. The
                framework's parser takes any close tag as the end of the open element and
                reads on through whatever the tag holds, so a damaged text would be read as
                far as it goes and the rest dropped; such a text is refused. A text cut off
                inside the tag leaves the parser nothing more to read either. */
            bool scanCloseTag()
            {
                p += 2;
                const auto* nameStart = p;
                skipName();
                const auto length = (size_t) (p - nameStart);
                if (p < end)
                {
                    if (open.empty() || open.back().length != length || std::memcmp (open.back().start, nameStart, length) != 0)
                        return false;
                    skipSpace();
                    if (p >= end)
                        return true;
                    if (*p != '>')
                        return false;
                    ++p;
                    const auto name = open.back();
                    open.pop_back();
                    --depth;
                    closed (name);
                }
                return true;
            }

            /** A start tag after its '<': name, quoted attributes, then '>' or "/>". */
            bool scanTag()
            {
                skipSpace();
                const auto* nameStart = p;
                if (! skipName())
                    return false;
                open.push_back ({ nameStart, (size_t) (p - nameStart) });
                ++depth;

                for (;;)
                {
                    skipSpace();
                    if (p >= end)
                        return true;

                    if (startsWith ("/>"))
                    {
                        p += 2;
                        const auto name = open.back();
                        open.pop_back();
                        --depth;
                        closed (name);
                        return true;
                    }

                    if (*p == '>')
                    {
                        ++p;
                        return true;
                    }

                    if (! skipName())
                        return false;
                    skipSpace();
                    if (p >= end || *p != '=')
                        return false;
                    ++p;
                    skipSpace();
                    if (p >= end || (*p != '"' && *p != '\''))
                        return false;

                    const auto quote = *p++;
                    const auto* valueStart = p;
                    entitiesInRun = 0;
                    if (! skipCharacterData (quote))
                        return false;

                    // The framework's parser grows an attribute value by one copy of the whole
                    // value per entity: a long value full of entities takes minutes.
                    if (entitiesInRun * (juce::int64) (p - valueStart) > maxAttributeEntityWork)
                        return false;

                    if (p >= end)
                        return true;
                    ++p;
                }
            }
        };

        bool closesItsRoot (const juce::String& text, const juce::XmlElement& root)
        {
            // The framework's parser reads a cut-off text as far as it goes and calls that
            // a document; only a text that closes its root element is whole. The text's end
            // is found in place: a copy of a large text for its last few bytes costs time.
            const auto start = text.getCharPointer();
            auto last = start.findTerminatingNull();
            while (last != start && (last - 1).isWhitespace())
                --last;

            const auto endsWith = [&] (const juce::String& ending)
            {
                const auto* tail = ending.toRawUTF8();
                const auto length = std::strlen (tail);
                const auto* textEnd = last.getAddress();
                return (size_t) (textEnd - start.getAddress()) >= length && std::memcmp (textEnd - length, tail, length) == 0;
            };
            return endsWith ("</" + root.getTagName() + ">") || endsWith ("/>");
        }

        /** The document element of a text the guard has accepted. */
        std::unique_ptr<juce::XmlElement> parseAccepted (const juce::String& text)
        {
            juce::XmlDocument document (text);
            auto xml = document.getDocumentElement();
            if (xml == nullptr || document.getLastParseError().isNotEmpty() || ! closesItsRoot (text, *xml))
                return nullptr;
            return xml;
        }

        /** UTF-8 bytes measured where they lie and only then made into a text, from exactly
            the bytes measured (up to the first zero byte, where the scan stops), so that one
            scan suffices and a refused text is never copied. */
        std::unique_ptr<juce::XmlElement> parseBytes (const char* utf8, size_t numBytes, const Limits& limits)
        {
            if (utf8 == nullptr || numBytes == 0)
                return nullptr;
            if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
                numBytes = (size_t) (zero - utf8);
            if (numBytes == 0 || ! isAcceptable (utf8, numBytes, limits))
                return nullptr;
            return parseAccepted (juce::String::fromUTF8 (utf8, (int) numBytes));
        }
    }

    Refusal check (const char* utf8, size_t numBytes, const Limits& limits)
    {
        if (utf8 == nullptr)
            return numBytes == 0 ? Refusal::none : Refusal::notPlainXml;
        if ((juce::int64) numBytes > limits.maxBytes)
            return Refusal::tooLarge;
        Scanner scanner (utf8, numBytes, limits);
        return scanner.run() ? Refusal::none : scanner.overLimit;
    }

    bool isAcceptable (const char* utf8, size_t numBytes, const Limits& limits)
    {
        return check (utf8, numBytes, limits) == Refusal::none;
    }

    bool isAcceptable (const juce::String& text, const Limits& limits)
    {
        // The bytes as they are stored: a text made from bytes that are not UTF-8 counts
        // its length by what it decodes, which would leave the bad bytes unscanned.
        const auto* raw = text.toRawUTF8();
        return isAcceptable (raw, std::strlen (raw), limits);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits)
    {
        if (text.isEmpty() || ! isAcceptable (text, limits))
            return nullptr;
        return parseAccepted (text);
    }

    namespace
    {
        /** Reads a whole file of at most maxBytes. When maxElements is given, reading stops
            as soon as the bytes read hold more element starts ('<' and a name character)
            than that, so a huge refused file is never read to its end. */
        std::optional<juce::MemoryBlock> readBytes (const juce::File& file, juce::int64 maxBytes, int maxElements = -1)
        {
            // Only a regular file, as opened: a pipe waits for a writer, and a device may never end.
            RegularFileInputStream in (file);
            const auto fileSize = in.getTotalLength();
            if (! in.openedOk() || fileSize < 0 || fileSize > maxBytes)
                return std::nullopt;

            // The file may grow after its size was read: never read more than the limit. The
            // reads are sized to the file (one byte more shows that it grew), so a small file
            // never costs a large buffer.
            const size_t chunk = juce::jlimit ((size_t) 4096, (size_t) 1 << 20, (size_t) fileSize + 1);
            juce::MemoryBlock block;
            block.ensureSize ((size_t) fileSize + 1);
            size_t size = 0, counted = 0;
            int starts = 0;

            for (;;)
            {
                block.ensureSize (size + chunk);
                const auto got = in.read (static_cast<char*> (block.getData()) + size, (int) chunk);
                if (in.hasReadError())
                    return std::nullopt;
                if (got <= 0)
                    break;
                size += (size_t) got;
                if ((juce::int64) size > maxBytes)
                    return std::nullopt;

                if (maxElements >= 0)
                {
                    const auto* bytes = static_cast<const char*> (block.getData());
                    while (counted + 1 < size)
                    {
                        const auto* less = static_cast<const char*> (std::memchr (bytes + counted, '<', size - 1 - counted));
                        if (less == nullptr)
                        {
                            counted = size - 1;
                            break;
                        }
                        counted = (size_t) (less - bytes) + 1;
                        const auto next = bytes[counted];
                        if (next != '/' && next != '!' && next != '?' && ++starts > maxElements)
                            return std::nullopt;
                    }
                }
            }

            block.setSize (size);
            return block;
        }

        bool startsWithUtf16Mark (const void* data, size_t size)
        {
            const auto* b = static_cast<const juce::uint8*> (data);
            return size >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff));
        }

        bool startsWithUtf16Mark (const juce::MemoryBlock& block)
        {
            return startsWithUtf16Mark (block.getData(), block.getSize());
        }
    }

    std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes)
    {
        if (auto block = readBytes (file, maxBytes))
            return juce::String::createStringFromData (block->getData(), (int) block->getSize());
        return std::nullopt;
    }

    namespace
    {
        /** A file's bytes as the framework's readers take them: a UTF-16 file is measured
            once it has been converted; UTF-8 bytes (after their byte-order mark, if any)
            before they become a text, so that bytes which are not UTF-8 are refused rather
            than read as another code page. With tagFirst, a text that does not start with
            '<' after white space is refused too. */
        std::unique_ptr<juce::XmlElement> parseBlock (const juce::MemoryBlock& block, const Limits& limits, bool tagFirst)
        {
            if (startsWithUtf16Mark (block))
            {
                const auto text = juce::String::createStringFromData (block.getData(), (int) block.getSize());
                return ! tagFirst || text.trimStart().startsWithChar ('<') ? parse (text, limits) : nullptr;
            }

            const auto* bytes = static_cast<const char*> (block.getData());
            auto size = block.getSize();
            if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
            {
                bytes += 3;
                size -= 3;
            }

            auto xml = parseBytes (bytes, size, limits);
            if (xml == nullptr || ! tagFirst)
                return xml;

            // Accepted bytes are well-formed UTF-8 up to a zero byte, which ends the parse.
            auto first = juce::CharPointer_UTF8 (bytes);
            while (first.isWhitespace())
                ++first;
            return *first == '<' ? std::move (xml) : nullptr;
        }
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits)
    {
        const auto block = readBytes (file, limits.maxBytes, limits.maxElements);
        return block ? parseBlock (*block, limits, false) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> parseFileBytes (const juce::MemoryBlock& bytes, const Limits& limits)
    {
        return bytes.getSize() <= (size_t) limits.maxBytes ? parseBlock (bytes, limits, false) : nullptr;
    }

    namespace
    {
        /** The first read of a file whose header child is wanted: one page holds the
            declaration, the root's start tag and the header of every file we write. */
        constexpr size_t firstChildRead = 4096;

        /** The one read in which readChildAttributes looks for a plain header first: ours
            take a few hundred bytes, and a listing reads thousands of them. */
        constexpr size_t plainHeaderRead = 1024;

        /** The bytes of a file read so far, scanned up to the end of the root's first child
            of a name. */
        struct ChildPart
        {
            const char* text = nullptr;     // after a byte-order mark
            const char* childEnd = nullptr; // null while the bytes do not reach it yet
            std::string_view rootName;      // where it stands in the text
            bool refused = false;
        };

        ChildPart scanUpToChild (const char* bytes, size_t size, bool whole, std::string_view childName, const Limits& limits)
        {
            ChildPart part;
            if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
            {
                bytes += 3;
                size -= 3;
            }
            part.text = bytes;

            // A part of the file ends after a '>': every construct the scan reads on past
            // such a cut (text, comment, attribute value) ends the scan quietly, so what it
            // refuses there, it refuses in the whole file too.
            if (! whole)
            {
                const auto* lastClose = static_cast<const char*> (::memrchr (bytes, '>', size));
                size = lastClose == nullptr ? 0 : (size_t) (lastClose + 1 - bytes);
            }

            Scanner scanner (bytes, size, limits, childName);
            part.refused = ! scanner.run();
            if (! part.refused)
            {
                part.childEnd = scanner.childEnd;
                part.rootName = scanner.rootName();
            }
            return part;
        }

        /** The part up to the child's end with the root closed after it: the text that
            goes through the guard and the parser as a whole. */
        std::string closedPart (const ChildPart& part)
        {
            std::string text (part.text, (size_t) (part.childEnd - part.text));
            text.append ("</").append (part.rootName).append (">");
            return text;
        }

        /** The guard's answer for closedPart without making it: the scan of the part has
            accepted everything up to the child's end, where the root alone is open, and its
            close tag is all that follows; so the whole is accepted when it is UTF-8 (which
            the scan of a part leaves to the whole) and within the size. */
        bool isClosedPartAcceptable (const ChildPart& part, const Limits& limits)
        {
            const auto size = (size_t) (part.childEnd - part.text) + part.rootName.size() + 3;
            return (juce::int64) size <= limits.maxBytes && isWellFormedUtf8 (part.text, part.childEnd);
        }

        /** From the bytes of a file read so far (all of them when whole): the root element
            with its children up to the first one named childName, the part up to that
            child's end guarded whole with the root closed after it. Nothing, with `refused`
            false, while the bytes do not reach that child's end yet. */
        std::unique_ptr<juce::XmlElement> parseUpToChild (const char* bytes, size_t size, bool whole,
                                                          std::string_view childName, const Limits& limits, bool& refused)
        {
            const auto part = scanUpToChild (bytes, size, whole, childName, limits);
            refused = part.refused;
            if (part.refused || part.childEnd == nullptr)
                return nullptr;

            const auto text = closedPart (part);
            auto xml = parseBytes (text.data(), text.size(), limits);
            refused = xml == nullptr;
            return xml;
        }
    }

    std::unique_ptr<juce::XmlElement> parseFileUpToChild (const juce::File& file, const juce::String& childName, const Limits& limits)
    {
        RegularFileInputStream in (file);
        const auto fileSize = in.getTotalLength();
        if (! in.openedOk() || fileSize < 0 || fileSize > limits.maxBytes || childName.isEmpty())
            return nullptr;

        const std::string name (childName.toRawUTF8());
        juce::MemoryBlock block;
        size_t size = 0;

        // Read on in doubling parts until the child has ended, so that a file whose header
        // comes late costs no more than twice its reading.
        for (auto want = firstChildRead;; want = juce::jmin (want * 2, (size_t) limits.maxBytes + 1))
        {
            block.ensureSize (want);
            const auto asked = want - size;
            const auto got = in.read (static_cast<char*> (block.getData()) + size, (int) asked);
            if (in.hasReadError())
                return nullptr;
            size += (size_t) got;
            if ((juce::int64) size > limits.maxBytes)
                return nullptr;

            const bool whole = (size_t) got < asked;
            const auto* bytes = static_cast<const char*> (block.getData());

            // A UTF-16 file is measured once it has been converted, as a whole.
            if (! startsWithUtf16Mark (bytes, size))
            {
                bool refused = false;
                if (auto xml = parseUpToChild (bytes, size, whole, name, limits, refused))
                    return xml;
                if (refused)
                    return nullptr;
            }

            // No such child: the whole document, as parseFile gives it.
            if (whole)
            {
                block.setSize (size);
                return parseBlock (block, limits, false);
            }
        }
    }

    namespace
    {
        /** Reads the root's start tag and its first child from a part the guard has accepted,
            when they keep to the plainest form of our writer's header: an optional
            declaration, the root's start tag, the child as the root's first element, closed
            in itself, ASCII names, plain white space, values whose only references are the
            five named entities. The framework's parser gives exactly these attributes for
            such a text and never refuses it; anything else (comments, other references, a
            child with content, ...) gives nothing and is parsed. */
        class PlainHeaderReader
        {
        public:
            explicit PlainHeaderReader (const ChildPart& part) : p (part.text), end (part.childEnd) {}

            std::optional<ChildAttributes> read (std::string_view childName)
            {
                skipSpace();
                if (startsWith ("<?xml"))
                {
                    const auto* close = findPair (p + 5, '?', '>');
                    if (close == nullptr)
                        return std::nullopt;
                    p = close + 2;
                    skipSpace();
                }

                ChildAttributes header;
                const auto root = readTagName();
                if (root.empty() || ! skipAttributes (nullptr) || p >= end || *p != '>')
                    return std::nullopt;
                ++p;
                header.rootTag = juce::String::fromUTF8 (root.data(), (int) root.size());

                skipSpace();
                if (readTagName() != childName || ! skipAttributes (&header.attributes) || ! startsWith ("/>"))
                    return std::nullopt;
                p += 2;
                if (p != end)
                    return std::nullopt;
                return header;
            }

        private:
            const char* p;
            const char* const end;

            static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

            static bool isNameChar (char c)
            {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                       || c == '_' || c == '-' || c == ':' || c == '.';
            }

            void skipSpace()
            {
                while (p < end && isSpace (*p))
                    ++p;
            }

            bool startsWith (std::string_view literal) const
            {
                return (size_t) (end - p) >= literal.size() && std::memcmp (p, literal.data(), literal.size()) == 0;
            }

            const char* findPair (const char* from, char first, char second) const
            {
                for (; from + 1 < end; ++from)
                    if (from[0] == first && from[1] == second)
                        return from;
                return nullptr;
            }

            std::string_view readName()
            {
                const auto* start = p;
                while (p < end && isNameChar (*p))
                    ++p;
                // A name that goes on in other characters is left to the parser.
                if (p < end && (unsigned char) *p >= 0x80)
                    return {};
                return { start, (size_t) (p - start) };
            }

            std::string_view readTagName()
            {
                if (p >= end || *p != '<')
                    return {};
                ++p;
                return readName();
            }

            /** The attributes up to the tag's end, kept in order into `into` when given. */
            bool skipAttributes (std::vector<std::pair<juce::String, juce::String>>* into)
            {
                for (;;)
                {
                    skipSpace();
                    if (p >= end || *p == '>' || *p == '/')
                        return true;

                    const auto name = readName();
                    skipSpace();
                    if (name.empty() || p >= end || *p != '=')
                        return false;
                    ++p;
                    skipSpace();
                    if (p >= end || (*p != '"' && *p != '\''))
                        return false;

                    const auto* close = static_cast<const char*> (std::memchr (p + 1, *p, (size_t) (end - p - 1)));
                    if (close == nullptr)
                        return false;
                    std::string value;
                    if (! decode (p + 1, close, value))
                        return false;
                    p = close + 1;

                    if (into != nullptr)
                        into->emplace_back (juce::String::fromUTF8 (name.data(), (int) name.size()),
                                            juce::String::fromUTF8 (value.data(), (int) value.size()));
                }
            }

            /** The value with its named entities replaced, as the parser reads them
                (ignoring case); false for any other reference. */
            static bool decode (const char* from, const char* to, std::string& value)
            {
                static constexpr std::pair<std::string_view, char> named[] = {
                    { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' }
                };

                for (;;)
                {
                    const auto* amp = static_cast<const char*> (std::memchr (from, '&', (size_t) (to - from)));
                    value.append (from, amp == nullptr ? to : amp);
                    if (amp == nullptr)
                        return true;

                    from = amp + 1;
                    bool known = false;
                    for (const auto& [entity, character] : named)
                    {
                        if ((size_t) (to - from) >= entity.size() && equalIgnoringCase (from, entity))
                        {
                            value.push_back (character);
                            from += entity.size();
                            known = true;
                            break;
                        }
                    }
                    if (! known)
                        return false;
                }
            }

            static bool equalIgnoringCase (const char* text, std::string_view lowerCase)
            {
                for (size_t i = 0; i < lowerCase.size(); ++i)
                {
                    const auto c = text[i] >= 'A' && text[i] <= 'Z' ? (char) (text[i] - 'A' + 'a') : text[i];
                    if (c != lowerCase[i])
                        return false;
                }
                return true;
            }
        };
    }

    std::optional<ChildAttributes> readChildAttributes (const juce::File& file, const juce::String& childName, const Limits& limits)
    {
        if (childName.isEmpty())
            return std::nullopt;

        // One open, one look at the size and one read of the first part, which holds the
        // header of every file we write; what parseFileUpToChild refuses there, this refuses.
        const auto start = readRegularFileStart (file, (juce::int64) plainHeaderRead);
        if (! start || start->sizeWhenOpened > limits.maxBytes)
            return std::nullopt;

        const auto* bytes = static_cast<const char*> (start->bytes.getData());
        const auto size = start->bytes.getSize();
        if (! startsWithUtf16Mark (bytes, size))
        {
            const std::string name (childName.toRawUTF8());
            const auto part = scanUpToChild (bytes, size, start->whole, name, limits);
            if (part.refused)
                return std::nullopt;
            if (part.childEnd != nullptr)
            {
                if (! isClosedPartAcceptable (part, limits))
                    return std::nullopt;
                if (auto header = PlainHeaderReader (part).read (name))
                {
                    header->modificationTime = start->modificationTime;
                    return header;
                }
            }
        }

        // Any other form, or a header beyond the first part: parsed.
        const auto xml = parseFileUpToChild (file, childName, limits);
        const auto* child = xml != nullptr ? xml->getChildByName (childName) : nullptr;
        if (child == nullptr)
            return std::nullopt;

        ChildAttributes header;
        header.rootTag = xml->getTagName();
        header.modificationTime = start->modificationTime;
        for (int i = 0; i < child->getNumAttributes(); ++i)
            header.attributes.emplace_back (child->getAttributeName (i), child->getAttributeValue (i));
        return header;
    }

    std::unique_ptr<juce::XmlElement> parseBinaryBlock (const void* data, size_t sizeInBytes, const Limits& limits)
    {
        constexpr size_t headerSize = 8;
        if (data == nullptr || sizeInBytes < headerSize + 1)
            return nullptr;

        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (std::memcmp (bytes, "VC2!", 4) != 0)
            return nullptr;

        const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
        if (length == 0 || (length & 0x80000000u) != 0)
            return nullptr;

        const auto textLength = juce::jmin ((size_t) length, sizeInBytes - headerSize);
        const auto* text = reinterpret_cast<const char*> (bytes + headerSize);

        return parseBytes (text, textLength, limits);
    }

    namespace
    {
        /** True when some element holds text beside a child element (at any depth; the
            guard's depth limit bounds the recursion). */
        bool mixesTextAndElements (const juce::XmlElement& element)
        {
            bool text = false, elements = false;
            for (auto* child : element.getChildIterator())
            {
                if (child->isTextElement())
                {
                    text = text || child->getText().trim().isNotEmpty();
                }
                else
                {
                    elements = true;
                    if (mixesTextAndElements (*child))
                        return true;
                }
            }
            return text && elements;
        }
    }

    bool isAcceptableSettingsFile (const juce::File& file, const Limits& limits)
    {
        if (! file.exists())
            return true;

        // The framework's reader is more lenient than our parse (it takes a root closed by
        // another name), and it turns each XML value back into one line of text with a
        // writer that breaks (it writes a missing line break) on text beside an element. Our
        // writers never produce either, so only a file that parses whole and keeps text and
        // elements apart is opened. Its binary and compressed forms never parse. A file with
        // another root element reads as empty and would be overwritten at the next save.
        const auto block = readBytes (file, limits.maxBytes);
        const auto xml = block ? parseBlock (*block, limits, true) : nullptr;
        return xml != nullptr && xml->hasTagName ("PROPERTIES") && ! mixesTextAndElements (*xml);
    }
}
