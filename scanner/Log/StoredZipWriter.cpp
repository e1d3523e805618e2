/*
 * Streams entries into a zip as header, name and data, and keeps a record of each for the
 * directory that finish writes behind them. add checks beforehand that the entry, the directory
 * and the end record will all fit, so finish needs no size check of its own. Offsets count from
 * where the stream stood at construction. An entry joins the list only once its checksum is in
 * place; when its source fails or the caller stops it, the stream is set back and the next entry
 * overwrites the remains.
 */
#include "StoredZip.h"
#include <zlib.h>

namespace PluginScanner
{
    namespace
    {
        constexpr int pieceSize = 1 << 16;
        constexpr juce::int64 headerSize = 30, directoryEntrySize = 46, endRecordSize = 22;
        // What the plain format's fields hold: 16-bit counts, 32-bit sizes and offsets.
        constexpr juce::int64 mostEntries = 0xffff, mostBytes = 0xffffffff;
        // Tells unpackers that names are UTF-8; without it they may read them in an old code page.
        constexpr int utf8Names = 1 << 11;
        // Made on a Unix system (for the permissions below), format version 2.0.
        constexpr int madeBy = (3 << 8) | 20, neededToRead = 10;
        // The upper 16 bits of an entry's external attributes hold the Unix mode: a regular file,
        // writable by its owner and readable by everyone.
        constexpr juce::uint32 readableFile = 0100644u << 16;

        /** The date and time fields of an entry, in local time; the format counts years from
            1980 to 2107, so earlier and later times are set to its ends. */
        void dosTime (juce::Time t, juce::uint16& time, juce::uint16& date)
        {
            if (t.getYear() < 1980)
            {
                time = 0;
                date = (1 << 5) | 1;
                return;
            }
            if (t.getYear() > 2107)
            {
                // The last time the fields can hold, 23:59:58, as seconds are stored in steps of
                // two.
                time = (juce::uint16) ((23 << 11) | (59 << 5) | 29);
                date = (juce::uint16) ((127 << 9) | (12 << 5) | 31);
                return;
            }
            // 14:35:20 becomes (14 << 11) | (35 << 5) | 10 = 29802; an odd second is rounded down.
            time = (juce::uint16) ((t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() / 2));
            // JUCE counts months from 0, the format from 1. The year takes seven bits, which 2107
            // - 1980 = 127 just fills.
            date = (juce::uint16) (((t.getYear() - 1980) << 9) | ((t.getMonth() + 1) << 5) | t.getDayOfMonth());
        }
    }

    StoredZipWriter::StoredZipWriter (juce::FileOutputStream& target)
        : out (target), start (target.getPosition()), buffer ((size_t) pieceSize)
    {
    }

    StoredZipWriter::Added StoredZipWriter::add (const juce::String& name, juce::InputStream& source, juce::int64 size,
                                                 juce::Time modified, const std::function<bool()>& goOn)
    {
        StoredZipEntry entry;
        entry.name = name.toStdString();
        const auto nameLength = (juce::int64) entry.name.size();
        const auto at = out.getPosition() - start;
        const auto dataEnd = at + headerSize + nameLength + size;
        // The sum is the size of the zip if it were finished right after this entry. A first entry
        // with a 5-byte name and 100 bytes of data gives 135 for dataEnd, and 135 + 46 + 5 + 22 =
        // 208 in all. Nothing has been written yet, so a refusal leaves the stream where it was.
        if (nameLength == 0 || nameLength > 0xffff || size < 0 || (juce::int64) entries.size() >= mostEntries
            || dataEnd + directorySize + directoryEntrySize + nameLength + endRecordSize > mostBytes)
            return Added::doesNotFit;

        entry.size = (juce::uint32) size;
        entry.offset = (juce::uint32) at;
        dosTime (modified, entry.time, entry.date);

        // The checksum is known only once the bytes are through: it is written as 0 here and
        // filled in afterwards.
        bool written = out.writeInt (0x04034b50) && out.writeShort (neededToRead) && out.writeShort (utf8Names)
                    && out.writeShort (0) && out.writeShort ((short) entry.time) && out.writeShort ((short) entry.date)
                    && out.writeInt (0) && out.writeInt ((int) entry.size) && out.writeInt ((int) entry.size)
                    && out.writeShort ((short) nameLength) && out.writeShort (0)
                    && out.write (entry.name.data(), entry.name.size());
        if (! written)
            return Added::writeFailed;

        // Sets the stream back to the entry's start, so the next add or finish continues as if
        // this one had not been tried. If that seek fails, the result is writeFailed whatever the
        // first reason was.
        const auto dropped = [&] (Added why) { return out.setPosition (start + at) ? why : Added::writeFailed; };
        auto checksum = ::crc32 (0, nullptr, 0);
        for (auto remaining = size; remaining > 0;)
        {
            if (goOn != nullptr && ! goOn())
                return dropped (Added::stopped);
            // Never asks for more than is left of the announced size, so a file that has grown
            // meanwhile is cut at the size already in the header.
            const auto got = source.read (buffer.get(), (int) juce::jmin (remaining, (juce::int64) pieceSize));
            if (got <= 0)
                return dropped (Added::readFailed);
            checksum = ::crc32 (checksum, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) got);
            if (! out.write (buffer.get(), (size_t) got))
                return Added::writeFailed;
            remaining -= got;
        }

        entry.checksum = (juce::uint32) checksum;
        // The checksum field lies 14 bytes into the header, behind the signature and five 16-bit
        // fields. The stream must then return to the end of the data, where the next entry or the
        // directory begins.
        written = out.setPosition (start + at + 14) && out.writeInt ((int) entry.checksum) && out.setPosition (start + dataEnd);
        if (! written)
            return Added::writeFailed;

        // Counts exactly what finish will write for this entry; add reserves room by it and the
        // end record states it.
        directorySize += directoryEntrySize + nameLength;
        entries.push_back (std::move (entry));
        return Added::whole;
    }

    bool StoredZipWriter::finish()
    {
        // Dropped entries have set the stream back, so this is the end of the last whole entry.
        const auto directoryStart = out.getPosition() - start;
        bool written = true;
        for (const auto& entry : entries)
            written = written && out.writeInt (0x02014b50) && out.writeShort (madeBy) && out.writeShort (neededToRead)
                   && out.writeShort (utf8Names) && out.writeShort (0) && out.writeShort ((short) entry.time)
                   && out.writeShort ((short) entry.date) && out.writeInt ((int) entry.checksum)
                   && out.writeInt ((int) entry.size) && out.writeInt ((int) entry.size)
                   && out.writeShort ((short) entry.name.size()) && out.writeShort (0) && out.writeShort (0)
                   && out.writeShort (0) && out.writeShort (0) && out.writeInt ((int) readableFile)
                   && out.writeInt ((int) entry.offset) && out.write (entry.name.data(), entry.name.size());

        // The cast keeps the bit pattern: 65535 entries become -1, written as the same two bytes
        // 0xff 0xff.
        const auto count = (short) entries.size();
        written = written && out.writeInt (0x06054b50) && out.writeShort (0) && out.writeShort (0)
               && out.writeShort (count) && out.writeShort (count) && out.writeInt ((int) directorySize)
               && out.writeInt ((int) directoryStart) && out.writeShort (0);

        // An entry left out last may have written further than the zip now ends.
        written = written && out.truncate().wasOk();
        // Flushed before the status is read, so that an error in writing the last buffered bytes
        // still counts.
        out.flush();
        return written && ! out.getStatus().failed();
    }
}
