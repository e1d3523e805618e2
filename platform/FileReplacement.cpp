#include "FileReplacement.h"
#include "FileNames.h"
#include "RegularFiles.h"
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZB
{
    std::optional<juce::File> followLinks (const juce::File& file)
    {
        // As many links as the system itself follows in one path before it gives up.
        constexpr int maxLinks = 40;
        auto current = file;
        for (int followed = 0; followed <= maxLinks; ++followed)
        {
            std::vector<char> target (4096);
            const auto length = ::readlink (current.getFullPathName().toRawUTF8(), target.data(), target.size());
            if (length < 0)
                return current; // no link (or nothing there): this is where the bytes go
            if ((size_t) length >= target.size())
                return std::nullopt;

            const auto text = juce::String::fromUTF8 (target.data(), (int) length);
            current = juce::File::isAbsolutePath (text) ? juce::File (text) : current.getParentDirectory().getChildFile (text);
        }
        return std::nullopt;
    }

    Replacement replaceThroughLinks (const juce::File& file, const void* data, size_t size)
    {
        const auto target = followLinks (file);
        if (! target)
            return Replacement::notRegular;

        const auto path = target->getFullPathName();
        struct stat info {};
        const bool exists = ::lstat (path.toRawUTF8(), &info) == 0;
        if (exists && ! isRegularFile (*target))
            return Replacement::notRegular;
        // A move into place would take the place of a read-only file all the same.
        if ((exists && ::access (path.toRawUTF8(), W_OK) != 0) || ! target->getParentDirectory().isDirectory())
            return Replacement::notWritable;

        if (! replaceFileContent (*target, data, size))
            return Replacement::notWritable;
        if (exists)
            ::chmod (path.toRawUTF8(), info.st_mode & 07777);
        return Replacement::written;
    }
}
