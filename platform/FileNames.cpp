/*
 * Turns outside text into single path components and replaces files by way of a complete sibling.
 * copyRegularFile reads its source within the size limit and hands the bytes to
 * replaceFileContent, which names its temporary file through childOf so that a leading '~' has no
 * special meaning.
 */
#include "FileNames.h"
#include "RegularFiles.h"
#include <cstdio>

namespace ZB
{
    juce::String safeFileName (const juce::String& text, const juce::String& fallback)
    {
        juce::String result;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            const bool control = c < 32 || (c >= 127 && c < 160) || c == 0x2028 || c == 0x2029;
            result << ((c == '/' || c == '\\' || control) ? juce::juce_wchar ('_') : c);
        }

        // Trimming comes after the replacement: " ../a. " first becomes " .._a. " and then "_a".
        result = result.trimCharactersAtStart (" .").trimCharactersAtEnd (" .");
        if (result.getNumBytesAsUTF8() > (size_t) maxFileNameBytes)
        {
            // Whole characters only, counted once (names may be any length).
            size_t bytes = 0;
            int characters = 0;
            for (auto p = result.getCharPointer(); ! p.isEmpty(); ++p, ++characters)
            {
                bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*p);
                // Leaves before the count goes up, so characters holds only what fits: after 199
                // one-byte characters, a two-byte one makes 201 and the cut falls at 199.
                if (bytes > (size_t) maxFileNameBytes)
                    break;
            }
            result = result.substring (0, characters).trimCharactersAtEnd (" .");
        }

        // The fallback is returned as given, neither cleaned nor cut.
        return result.isEmpty() ? fallback : result;
    }

    juce::File childOf (const juce::File& folder, const juce::String& name)
    {
        const auto base = folder.getFullPathName();
        if (base.isEmpty())
            return {};
        // Trimming the slash lets the root folder work too: "/" becomes empty and the result is
        // "/name".
        return juce::File (base.trimCharactersAtEnd ("/") + "/" + name);
    }

    bool copyRegularFile (const juce::File& source, const juce::File& target, juce::int64 maxBytes)
    {
        const auto data = readRegularFile (source, maxBytes);
        return data && replaceFileContent (target, data->getData(), data->getSize());
    }

    bool replaceFileContent (const juce::File& target, const void* data, size_t size)
    {
        const auto folder = target.getParentDirectory();
        if (target.getFileName().isEmpty() || ! folder.createDirectory())
            return false;

        // The sibling shares the target's folder, so the rename stays within one file system and
        // replaces the target in one step. The random part keeps two writers of the same target
        // apart.
        const auto temporary = childOf (folder, "." + target.getFileName() + "."
                                                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                                    + ".part");
        bool written = false;
        {
            // The inner block closes the stream before the length is checked and the file moved.
            // Zero bytes still make an empty file, because opening creates it.
            juce::FileOutputStream out (temporary);
            written = out.openedOk() && (size == 0 || out.write (data, size));
            if (written)
            {
                out.flush();
                written = out.getStatus().wasOk();
            }
        }
        // The stream reports no short write of its buffer (a full disk, a file size limit):
        // only a file of the whole length may replace the target.
        written = written && temporary.getSize() == (juce::int64) size;
        if (! written || std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            temporary.deleteFile();
            return false;
        }
        return true;
    }

    bool isInsideFolder (const juce::File& file, const juce::File& folder)
    {
        return folder != juce::File() && file.isAChildOf (folder);
    }
}
