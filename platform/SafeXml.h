#pragma once
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** The one door through which every XML text from outside the process is read: plug-in
    states, preset files, the scanner's settings and list files, the known-plug-in list.

    Before anything is parsed, the text's size is checked and a linear scan (no recursion)
    measures its nesting depth and counts its elements. The framework's parser recurses once
    per level, so a deeply nested text would otherwise exhaust the stack, and a text with
    millions of elements would take seconds and gigabytes.

    The scan accepts only the plain form that the framework's writer produces: elements,
    quoted attributes, text, the five named entities and numeric character references,
    comments, processing instructions outside the root element and CDATA sections. A
    document type declaration, a processing instruction inside an element, an unknown
    entity, a raw '<' inside an attribute value or a malformed tag is refused, so that the
    scan and the parser always agree on where each element starts and ends. So is a text
    that is not well-formed UTF-8, which the parser would read past its end. */
namespace ZB::SafeXml
{
    struct Limits
    {
        juce::int64 maxBytes;
        int maxDepth;
        int maxElements;
    };

    /** Our own trees are about six levels deep and hold a few thousand elements at most;
        the hosted plug-in's state inside a plug-in state or sound preset is one attribute
        and may be large. */
    inline constexpr Limits defaultLimits { 64 * 1024 * 1024, 64, 100000 };

    /** The largest plain-text settings file read (preferences, blacklist). */
    inline constexpr juce::int64 maxTextFileBytes = 4 * 1024 * 1024;

    /** Why the guard refuses a text: over one of the limits, or not in the plain form. */
    enum class Refusal { none, tooLarge, tooDeep, tooManyElements, notPlainXml };

    /** The guard's answer for the UTF-8 text (read up to its end or its first zero byte):
        none when it lies within the limits and keeps to the plain form. */
    Refusal check (const char* utf8, size_t numBytes, const Limits& limits = defaultLimits);

    /** True when check finds nothing to refuse. */
    bool isAcceptable (const char* utf8, size_t numBytes, const Limits& limits = defaultLimits);
    bool isAcceptable (const juce::String& text, const Limits& limits = defaultLimits);

    /** The document element of a whole XML text; null when the guard refuses the text,
        when it does not parse, or when it ends before its root element is closed. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text, const Limits& limits = defaultLimits);

    /** The same for a file: its size is checked before it is read. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits = defaultLimits);

    /** The bytes of a file already read (through an open folder, say), parsed as parseFile
        parses the file's bytes. */
    std::unique_ptr<juce::XmlElement> parseFileBytes (const juce::MemoryBlock& bytes, const Limits& limits = defaultLimits);

    /** The document element of a file with its children only up to the root's first child
        of this name: the file is read in parts only until that child has ended, and that
        part, closed after the child, goes through the same guard as a whole text. The size
        is checked before anything is read, as parseFile does. What comes after the child
        is neither read nor judged. Without such a child (or in UTF-16) the whole file is
        read and parsed as parseFile does it. Null when the guard refuses what was read. */
    std::unique_ptr<juce::XmlElement> parseFileUpToChild (const juce::File& file, const juce::String& childName,
                                                          const Limits& limits = defaultLimits);

    /** The root element's tag of a file and the attributes of the root's first child of
        this name, in the order they stand (a name may stand twice): what parseFileUpToChild
        gives of them, with the same refusals. A header in the plain form our writer gives
        it is read from one bounded read without a document being built (a listing of
        thousands reads nothing else); any other form is parsed as parseFileUpToChild
        parses it. Nothing when the file is refused or has no such child. */
    struct ChildAttributes
    {
        juce::String rootTag;
        std::vector<std::pair<juce::String, juce::String>> attributes;
        /** The file's last modification as it was read (see RegularFileInputStream). */
        juce::int64 modificationTime = 0;
    };
    std::optional<ChildAttributes> readChildAttributes (const juce::File& file, const juce::String& childName,
                                                        const Limits& limits = defaultLimits);

    /** The framework's binary XML block ("VC2!", 32-bit little-endian text length, UTF-8
        text): null when it is shorter than 9 bytes, has another magic, a zero length or one
        with the top bit set, or text the guard refuses. A length beyond the end of the block
        is read up to the end. */
    std::unique_ptr<juce::XmlElement> parseBinaryBlock (const void* data, size_t sizeInBytes,
                                                        const Limits& limits = defaultLimits);

    /** The text of a file of at most maxBytes bytes; nothing when the file is missing,
        larger or unreadable. Byte-order marks are honoured as the framework does. */
    std::optional<juce::String> readTextFile (const juce::File& file, juce::int64 maxBytes);

    /** A settings file that the framework's properties reader may open: missing, or an XML
        text the guard accepts (the reader's binary and compressed forms are refused) whose
        root is the reader's "PROPERTIES" and in which no element holds text beside a child
        element. */
    bool isAcceptableSettingsFile (const juce::File& file, const Limits& limits = defaultLimits);
}
