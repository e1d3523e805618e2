/*
 * Walks a finished zip from its end: the end record gives the directory's place, and the directory
 * is compared entry by entry with the expected list, which must be in the same order. For each
 * entry the single stream jumps to the local header, reads the data through a checksum and returns
 * to the directory, whose position is therefore kept in a variable of its own. The first mismatch
 * ends the check with a text that describes it; an empty string means success.
 */
#include "StoredZip.h"
#include <zlib.h>

namespace PluginScanner
{
    namespace
    {
        constexpr int pieceSize = 1 << 16;
        constexpr int headerSize = 30, directoryEntrySize = 46, endRecordSize = 22;

        juce::uint32 int32At (const char* p) { return juce::ByteOrder::littleEndianInt (p); }
        juce::uint16 int16At (const char* p) { return juce::ByteOrder::littleEndianShort (p); }

        // A short read counts as a failure, so callers never look at a half-filled buffer.
        bool readExactly (juce::InputStream& in, void* into, int size)
        {
            return in.read (into, size) == size;
        }

        // A failed read gives an empty name, which cannot match an expected one because
        // StoredZipWriter::add refuses empty names.
        std::string readName (juce::InputStream& in, int length)
        {
            std::string name ((size_t) length, '\0');
            return readExactly (in, name.data(), length) ? name : std::string();
        }

        juce::String quoted (const std::string& name)
        {
            return "\"" + juce::String::fromUTF8 (name.data(), (int) name.size()) + "\"";
        }
    }

    juce::String checkStoredZip (const juce::File& zip, const std::vector<StoredZipEntry>& expected,
                                 const std::function<bool()>& goOn)
    {
        // One stream for the directory and the entries (the export runs with few descriptors).
        juce::FileInputStream in (zip);
        if (! in.openedOk())
            return "it cannot be opened again";

        // The end record: the last one whose comment reaches the end of the file.
        const auto length = in.getTotalLength();
        // The comment's length is a 16-bit field, so the end record starts at most 22 + 65535 =
        // 65557 bytes before the end.
        const auto tailSize = (int) juce::jmin (length, (juce::int64) endRecordSize + 0xffff);
        if (tailSize < endRecordSize)
            return "it is too short to be a zip";
        juce::HeapBlock<char> tail ((size_t) tailSize);
        if (! in.setPosition (length - tailSize) || ! readExactly (in, tail.get(), tailSize))
            return "its end cannot be read";
        int end = tailSize - endRecordSize;
        // The signature alone could also occur inside other bytes, so the comment length must
        // account for exactly the bytes that follow the record. Without a comment the first
        // position tried matches, with a length of 0.
        while (end >= 0 && ! (int32At (tail + end) == 0x06054b50 && int16At (tail + end + 20) == tailSize - end - endRecordSize))
            --end;
        if (end < 0)
            return "it has no end record";

        const char* record = tail + end;
        const auto count = int16At (record + 10);
        const auto directorySize = (juce::int64) int32At (record + 12), directoryStart = (juce::int64) int32At (record + 16);
        if (int16At (record + 4) != 0 || int16At (record + 6) != 0 || int16At (record + 8) != count)
            return "it is split into parts";
        if (count != expected.size())
            return "it holds " + juce::String (count) + " entries of " + juce::String ((int) expected.size());
        // The directory must end right where the end record begins. In a 1000-byte zip without a
        // comment that is 978, so start and size must add up to 978.
        if (directoryStart + directorySize != length - tailSize + end)
            return "its directory is not where its end record says";

        juce::HeapBlock<char> buffer ((size_t) pieceSize);
        auto inDirectory = directoryStart;
        for (const auto& wanted : expected)
        {
            const auto what = quoted (wanted.name);
            char central[directoryEntrySize];
            if (! in.setPosition (inDirectory) || ! readExactly (in, central, directoryEntrySize) || int32At (central) != 0x02014b50)
                return "its directory is cut short before " + what;
            const int nameLength = int16At (central + 28), extraLength = int16At (central + 30), commentLength = int16At (central + 32);
            if (readName (in, nameLength) != wanted.name)
                return "its directory does not name " + what;
            // Moved on by this entry's own lengths before the stream leaves for the data; the next
            // round seeks back to it.
            inDirectory += directoryEntrySize + nameLength + extraLength + commentLength;
            // Method 0 means stored, so both size fields must equal the wanted size. Flag bit 8
            // would mean that checksum and sizes follow the data instead of standing in the
            // header.
            if (int16At (central + 10) != 0 || (int16At (central + 8) & 8) != 0 || int32At (central + 16) != wanted.checksum
                || int32At (central + 20) != wanted.size || int32At (central + 24) != wanted.size || int32At (central + 42) != wanted.offset)
                return "its directory records " + what + " otherwise than it was written";

            char local[headerSize];
            if (! in.setPosition (wanted.offset) || ! readExactly (in, local, headerSize) || int32At (local) != 0x04034b50)
                return "the entry " + what + " is not where the directory says";
            // The order matters: readName continues right behind the 30 fixed bytes, and the last
            // seek then skips the local extra field, whose length may differ from the directory's.
            // An entry at 0 with a 5-byte name and no extra field has its data at 35.
            if (int16At (local + 8) != 0 || int32At (local + 14) != wanted.checksum || int32At (local + 18) != wanted.size
                || int32At (local + 22) != wanted.size || readName (in, int16At (local + 26)) != wanted.name
                || ! in.setPosition (wanted.offset + headerSize + int16At (local + 26) + int16At (local + 28)))
                return "the entry " + what + " is recorded otherwise than in the directory";

            auto checksum = ::crc32 (0, nullptr, 0);
            // 150000 bytes come as pieces of 65536, 65536 and 18928. An empty entry skips the loop
            // and keeps the checksum 0, which is right for no bytes.
            for (juce::int64 remaining = wanted.size; remaining > 0;)
            {
                if (goOn != nullptr && ! goOn())
                    return "the check was stopped";
                const auto got = in.read (buffer.get(), (int) juce::jmin (remaining, (juce::int64) pieceSize));
                if (got <= 0)
                    return "the entry " + what + " is cut short";
                checksum = ::crc32 (checksum, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) got);
                remaining -= got;
            }
            if ((juce::uint32) checksum != wanted.checksum)
                return "the bytes of " + what + " do not match its checksum";
        }
        // The count was compared before, so this finds surplus bytes between the last expected
        // entry and the directory's recorded end.
        if (inDirectory != directoryStart + directorySize)
            return "its directory holds more than its entries";
        return {};
    }
}
