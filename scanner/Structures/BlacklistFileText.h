#pragma once
#include <juce_core/juce_core.h>
#include <optional>
#include <string>
#include <vector>

/** The bytes of the blacklist file and its lines, each taken on its own: a line that is not
    UTF-8, or holds a zero byte, changes nothing but itself. It names no file the scanner can
    test, so it is no entry, and its bytes are written back as they were read. */
namespace PluginScanner::BlacklistFileText
{
    /** One line as its UTF-8 bytes (for a line that is not UTF-8: its bytes as they stand),
        without its line end. */
    using Line = std::string;

    /** The non-blank lines of the file's bytes, in order. A line ends at "\n", "\r\n" or a
        lone "\r"; a byte-order mark is honoured: after a UTF-8 one the bytes are UTF-8, after
        a UTF-16 one (as earlier versions wrote) each line is converted to UTF-8, an unpaired
        surrogate becoming U+FFFD in that line alone. Of the start of a file that goes on
        (whole false), a last line without its line end is left out: it may be cut. */
    std::vector<Line> splitLines (const void* data, size_t size, bool whole);

    /** The file or identifier a line names: its text when it is well-formed UTF-8 without a
        zero byte; nothing for any other line. */
    std::optional<juce::String> entryOf (const Line& line);

    /** The line that names this entry. */
    Line lineOf (const juce::String& entry);

    /** The lines from `first` on, joined by line feeds, as the file holds them. */
    std::string join (const std::vector<Line>& lines, size_t first = 0);
}
