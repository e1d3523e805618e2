/*
 * Settles where the programs' settings files live and screens each one before the framework's
 * properties reader parses it. settingsFileToRead passes the file to the input guard through
 * setAsideRefusedSettingsFile; a refused file is moved to a sibling name picked by
 * chooseRefusedCopyFile, or deleted when the move fails. The path it returns is therefore one the
 * guard accepted, one with no file behind it, or empty. The change stamp and FolderLock stand
 * apart from that path and work directly on POSIX calls.
 */
#include "SettingsFiles.h"
#include "AppDataFolder.h"
#include "SafeXml.h"
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZB
{
    juce::PropertiesFile::Options makeSettingsFileOptions (const juce::String& applicationName,
                                                           const juce::String& filenameSuffix,
                                                           int millisecondsBeforeSaving)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = applicationName;
        options.filenameSuffix = filenameSuffix;
        // JUCE puts "~/" + folderName on Linux; an absolute folder name inside
        // the XDG config folder keeps every program on the same file.
        options.folderName = getAppDataFolder().getFullPathName();
        options.osxLibrarySubFolder = "Application Support";
        options.millisecondsBeforeSaving = millisecondsBeforeSaving;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    juce::File getSettingsFile (const juce::String& applicationName, const juce::String& filenameSuffix)
    {
        return makeSettingsFileOptions (applicationName, filenameSuffix).getDefaultFile();
    }

    juce::File getScannerSettingsFile()
    {
        return getSettingsFile (scannerSettingsName);
    }

    juce::int64 fileChangeStamp (const juce::File& file)
    {
        struct stat info {};
        if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return 0;
        auto stamp = (juce::uint64) info.st_mtim.tv_sec * 1000000000ull + (juce::uint64) info.st_mtim.tv_nsec;
        // Multiplying before each addition makes the position of a value count: inode 5 with size
        // 7 gives another stamp than inode 7 with size 5. The products overflow 64 bits, which
        // wraps for unsigned types, so stamps can only be compared for equality, not for age.
        stamp = stamp * 1000003ull + (juce::uint64) info.st_ino;
        stamp = stamp * 1000003ull + (juce::uint64) info.st_size;
        // 0 is reserved for a file that cannot be read, so a computed 0 becomes 1.
        return (juce::int64) (stamp == 0 ? 1 : stamp);
    }

    juce::File chooseRefusedCopyFile (const juce::File& file, const juce::String& kind)
    {
        // The first copy keeps the plain name; later ones are numbered. When every name is
        // taken, the oldest copy makes room: a file refused again and again fills no disk.
        // The framework's modification times are whole seconds: the nanoseconds tell copies
        // made within one second apart.
        const auto modified = [] (const juce::File& f)
        {
            struct stat info {};
            if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
                return (juce::int64) 0;
            return (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
        };

        juce::File oldest;
        juce::int64 oldestTime = 0;
        for (int number = 1; number <= maxRefusedCopies; ++number)
        {
            const auto name = file.getFileName() + "." + kind + (number == 1 ? juce::String() : "." + juce::String (number));
            const auto candidate = file.getSiblingFile (name);
            if (! candidate.exists())
                return candidate;
            // The empty File marks the first round, where any time is taken. The strict comparison
            // keeps the lower number on a tie, and a copy whose time cannot be read counts as 0,
            // so it is replaced before the others.
            if (const auto time = modified (candidate); oldest == juce::File() || time < oldestTime)
            {
                oldest = candidate;
                oldestTime = time;
            }
        }
        return oldest;
    }

    juce::File keepRefusedFile (const juce::File& file)
    {
        const auto aside = chooseRefusedCopyFile (file, "refused");
        // Does nothing for a free name; when all names were taken it removes the oldest copy,
        // whose name the move then reuses.
        aside.deleteFile();
        return file.moveFileTo (aside) ? aside : juce::File();
    }

    bool setAsideRefusedSettingsFile (const juce::File& file, juce::File* copy, const SafeXml::Limits& limits)
    {
        if (SafeXml::isAcceptableSettingsFile (file, limits))
            return true;

        const auto aside = keepRefusedFile (file);
        if (aside == juce::File())
            file.deleteFile();
        if (copy != nullptr)
            *copy = aside;
        return false;
    }

    juce::File settingsFileToRead (const juce::File& file, juce::File* copy, const SafeXml::Limits& limits)
    {
        // The order matters: existence is asked only after the attempt to set the file aside, so a
        // refused file that is still there can only be one that resisted both the move and the
        // deletion.
        if (setAsideRefusedSettingsFile (file, copy, limits) || ! file.exists())
            return file;
        return {};
    }

    FolderLock::FolderLock (const juce::File& folder)
    {
        descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return;
        // flock ties the lock to this opening of the folder, so a second FolderLock on the same
        // folder is turned away even within one process.
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return;
        // Read before close, which may overwrite errno. Other errors, such as a file system
        // without locks, leave the flag false.
        heldElsewhere = errno == EWOULDBLOCK;
        ::close (descriptor);
        descriptor = -1;
    }

    bool FolderLock::holds (const juce::File& folder) const
    {
        struct stat held {}, named {};
        // Inode numbers are unique only within one device, so both have to match.
        return descriptor >= 0 && ::fstat (descriptor, &held) == 0
               && ::stat (folder.getFullPathName().toRawUTF8(), &named) == 0
               && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    FolderLock::~FolderLock()
    {
        // No unlock call is needed: closing the descriptor releases the lock.
        if (descriptor >= 0)
            ::close (descriptor);
    }
}
