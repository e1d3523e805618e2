// The log export's work and its words: the zip of the data folder, and the alert that tells
// how it went.
#include "MainHostWindow.h"
#include "platform/FolderWalk.h"
#include "platform/RegularFiles.h"
#include "scanner/Log/StoredZip.h"
#include <vector>

namespace PluginScanner
{
    namespace
    {
        juce::String writeError (const juce::FileOutputStream& out)
        {
            return out.getStatus().failed() ? out.getStatus().getErrorMessage() : juce::String ("The zip could not be written.");
        }

        juce::String countOfFiles (int count)
        {
            return count == 1 ? juce::String ("1 file") : juce::String (count) + " files";
        }
    }

    MainHostWindow::ExportResult MainHostWindow::writeLogReport (const juce::File& source, const juce::File& folder,
                                                                 const std::function<bool (double)>& goOn)
    {
        ExportResult result;
        result.target = folder.getChildFile ("Tindral log report").withFileExtension ("zip");
        const auto going = [&] (double done)
        {
            if (goOn == nullptr || goOn (done))
                return true;
            result.stopped = true;
            result.error = "The export was stopped.";
            return false;
        };

        // The folder's own files only: a link in it that leads elsewhere (another program's
        // folder, the whole system) is passed by. Each real folder once and none above the
        // source. Pipes and other entries that are no file are listed too, to be named.
        std::vector<ZB::WalkedFile> files;
        ZB::forEachOwnWalkedFileBelow (source, [&] (const ZB::WalkedFile& file)
        {
            if (file.file != result.target)
                files.push_back (file);
            return true;
        });

        if (result.target.exists() && ! result.target.deleteFile())
        {
            result.error = "in use";
            return result;
        }

        if (! folder.isDirectory())
        {
            result.error = "The folder " + folder.getFullPathName() + " does not exist.";
            return result;
        }

        juce::TemporaryFile temp (result.target);
        std::vector<StoredZipEntry> entries;
        {
            juce::FileOutputStream out (temp.getFile(), 16384);
            if (! out.openedOk())
            {
                result.error = out.getStatus().getErrorMessage();
                return result;
            }

            StoredZipWriter zip (out);
            ZB::WalkedFileOpener opener (source);
            for (size_t i = 0; i < files.size(); ++i)
            {
                const auto done = (double) i / (double) files.size();
                const auto goOnHere = [&] { return going (done); };
                if (! goOnHere())
                    return result;

                // A pipe or a device is refused here without waiting, a link put in place of
                // a file since the walk is not followed: both are named as unreadable.
                const auto& file = files[i];
                const auto path = file.file.getFullPathName();
                ZB::RegularFileInputStream in (opener.open (file));
                const auto size = in.getLengthWhenOpened();
                if (! in.openedOk())
                {
                    result.leftOut.add (path);
                    continue;
                }
                if (size > largestPackedFile)
                {
                    result.tooLarge.add (path);
                    continue;
                }

                // The bytes the file had when it was opened: a log still being written stops there.
                switch (zip.add (file.pathBelow, in, size, juce::Time (in.getModificationTimeWhenOpened()), goOnHere))
                {
                    case StoredZipWriter::Added::whole:       break;
                    case StoredZipWriter::Added::doesNotFit:  result.tooLarge.add (path); break;
                    case StoredZipWriter::Added::readFailed:  result.leftOut.add (path); break;
                    case StoredZipWriter::Added::stopped:     return result;
                    case StoredZipWriter::Added::writeFailed: result.error = writeError (out); return result;
                }
            }

            if (! zip.finish())
            {
                result.error = writeError (out);
                return result;
            }
            entries = zip.getEntries();
        }

        // Only a zip that an unpacker reads whole is put in place.
        const auto problem = checkStoredZip (temp.getFile(), entries, [&] { return going (1.0); });
        if (problem.isNotEmpty())
        {
            if (! result.stopped)
                result.error = "It does not read back whole: " + problem + ".";
            return result;
        }

        if (! temp.overwriteTargetFileWithTemporary())
        {
            result.error = "The file could not be moved into place.";
            return result;
        }

        result.ok = result.target.existsAsFile();
        return result;
    }

    MainHostWindow::ExportMessage MainHostWindow::describeExport (const ExportResult& result, const juce::File& folder)
    {
        if (result.error == "in use")
            return { juce::MessageBoxIconType::WarningIcon, "Export failed, file in use?",
                     "Close any other programs that might be using it and try again" };

        if (! result.ok)
            return { juce::MessageBoxIconType::WarningIcon, "Export failed",
                     "\"Tindral log report.zip\" could not be written to " + folder.getFullPathName() + ": " + result.error };

        const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        const auto where = folder == desktop ? juce::String ("the desktop") : folder.getFullPathName();
        const auto sendIt = juce::String (". Send it to ") + supportEmailAddress;
        auto leftOut = result.leftOut;
        leftOut.addArray (result.tooLarge);
        if (leftOut.isEmpty())
            return { juce::MessageBoxIconType::InfoIcon, "Success",
                     "Finished exporting the \"Tindral log report.zip\" to " + where + sendIt };

        juce::StringArray why;
        if (! result.leftOut.isEmpty())
            why.add (countOfFiles (result.leftOut.size()) + " could not be read");
        if (! result.tooLarge.isEmpty())
            why.add (countOfFiles (result.tooLarge.size()) + (result.tooLarge.size() == 1 ? " is" : " are")
                     + " too large to pack (more than " + juce::String (largestPackedFile >> 20) + " MiB"
                     + ", or past what one zip holds)");
        const auto notInIt = why.size() > 1 ? juce::String (", so they are not in it: ")
                                            : juce::String (" and ") + (leftOut.size() == 1 ? "is" : "are") + " not in it: ";

        // A long list is cut: the alert must fit on the screen. The log names them all.
        constexpr int named = 5;
        juce::StringArray shown;
        for (int i = 0; i < juce::jmin (named, leftOut.size()); ++i)
            shown.add (leftOut[i]);
        const auto more = leftOut.size() - shown.size();
        return { juce::MessageBoxIconType::WarningIcon, "Exported without some files",
                 "Finished exporting the \"Tindral log report.zip\" to " + where + ", but " + why.joinIntoString (" and ")
                     + notInIt + shown.joinIntoString (", ") + (more > 0 ? " and " + juce::String (more) + " more" : juce::String())
                     + sendIt };
    }
}
