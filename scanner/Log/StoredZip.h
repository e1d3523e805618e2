#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <string>
#include <vector>

// The log report's zip, written as it is read: each entry's bytes go straight from the file to
// the zip through one small buffer, so a file of any size costs no more memory than a small one
// (the framework's zip builder keeps a whole entry in memory before it writes it). Entries are
// stored, not compressed, in the plain zip format every unpacker reads: at most 65,535 entries
// and 4 GiB in all.
namespace PluginScanner
{
    /** One entry as the zip records it. */
    struct StoredZipEntry
    {
        std::string name; // UTF-8, "/" between folders
        juce::uint32 checksum = 0, size = 0, offset = 0;
        juce::uint16 time = 0, date = 0;
    };

    class StoredZipWriter
    {
    public:
        /** Writes into the file from its present position on, going back to fill in each
            entry's checksum once its bytes are through; finish cuts the file where the zip ends. */
        explicit StoredZipWriter (juce::FileOutputStream& target);

        enum class Added { whole, doesNotFit, readFailed, writeFailed, stopped };

        /** Adds the next `size` bytes of the stream as an entry. When fewer come (the file
            shrank, a read failed) or goOn answers false (it is asked between pieces), nothing
            of it stays in the zip. doesNotFit: the zip would pass what its format holds. */
        Added add (const juce::String& name, juce::InputStream& source, juce::int64 size, juce::Time modified,
                   const std::function<bool()>& goOn);

        /** Ends the zip with its directory; false when the stream failed. */
        bool finish();

        const std::vector<StoredZipEntry>& getEntries() const noexcept { return entries; }

    private:
        juce::FileOutputStream& out;
        const juce::int64 start;
        std::vector<StoredZipEntry> entries;
        juce::int64 directorySize = 0;
        juce::HeapBlock<char> buffer;

        JUCE_DECLARE_NON_COPYABLE (StoredZipWriter)
    };

    /** Reads a written zip back as an unpacker would: its end record, every directory entry,
        each entry's own header and all its bytes, whose checksum and size must be the ones
        recorded, and they must be the expected entries. Empty when it reads back whole, else
        what is wrong. goOn is asked between pieces; false ends the check as failed. */
    juce::String checkStoredZip (const juce::File& zip, const std::vector<StoredZipEntry>& expected,
                                 const std::function<bool()>& goOn);
}
