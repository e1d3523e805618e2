#include "StandaloneSettingsFile.h"
#include "editor/browsers/ScanQuestionMemory.h"
#include "model/EditorState.h"
#include "platform/LockedFolderFiles.h"
#include "platform/PresetRoots.h"
#include "platform/SafeXml.h"
#include "platform/ScannerLocation.h"
#include "platform/SettingsFiles.h"

namespace QM::StandaloneSettingsFile
{
    juce::PropertiesFile::Options options()
    {
        auto result = ZB::makeSettingsFileOptions ("Tindral", "settings", 3000);
        result.commonToAllUsers = false;
        result.ignoreCaseOfKeyNames = false;
        result.doNotSave = false;
        return result;
    }

    namespace
    {
        juce::PropertiesFile::Options optionsFor (Settings::Kept kept)
        {
            auto result = options();
            // The framework's own countdown starts again at every change: while the session
            // changes every second it would never end. Ours does.
            result.millisecondsBeforeSaving = -1;
            result.doNotSave = kept != Settings::Kept::inTheFile;
            return result;
        }
    }

    Settings::Settings (const juce::File& fileToRead, Kept keptToUse, const juce::File& refusedToUse,
                        std::unique_ptr<ZB::FolderLock> lockToHold)
        : juce::PropertiesFile (fileToRead, optionsFor (keptToUse)),
          kept (keptToUse),
          refused (refusedToUse),
          lock (std::move (lockToHold))
    {
        countdown.onEnd = [this] { writeNow(); };
    }

    Settings::~Settings()
    {
        // The framework's destructor would write what is left without looking at the lock.
        saveIfNeeded();
        setNeedsToBeSaved (false);
    }

    void Settings::propertyChanged()
    {
        juce::PropertiesFile::propertyChanged();
        const bool keptHere = kept == Kept::inTheFile || kept == Kept::waitingForTheFolder;
        if (keptHere && ! countdown.isTimerRunning())
            countdown.startTimer (StandaloneSettingsFile::options().millisecondsBeforeSaving);
    }

    bool Settings::writeNow()
    {
        if (kept != Kept::inTheFile && kept != Kept::waitingForTheFolder)
            return false;

        bool written = saveIfNeeded();
        // While the folder is another copy's, what changed stays due: the countdown goes on
        // and asks for the folder again. That is no failing write.
        if (kept != Kept::inTheFile)
            return false;
        // A carry-over that found the new folder closed is tried with each write until made.
        if (written && carryFrom != nullptr)
            written = mayWriteFolder() && carryFrom == nullptr;
        // A failed write stays due: the countdown goes on and tries again.
        if (written)
            countdown.stopTimer();
        if (written == failing)
        {
            failing = ! written;
            if (onWritesFailing != nullptr)
                onWritesFailing (failing);
        }
        return written;
    }

    bool Settings::saveIfNeeded()
    {
        // What is not kept is not written (a second copy's framework options say so too).
        if (kept == Kept::notWhileAnotherCopyRuns || kept == Kept::notOverARefusedFile)
            return ! needsToBeSaved();
        // A copy that waits for the folder asks for it whether or not anything changed since:
        // what it kept while it waited is written once it has it.
        if (kept == Kept::waitingForTheFolder && ! mayWriteFolder())
            return false;
        if (! needsToBeSaved())
            return true;
        if (! mayWriteFolder())
            return false;
        return juce::PropertiesFile::saveIfNeeded();
    }

    bool Settings::mayWriteFolder()
    {
        switch (kept)
        {
            case Kept::notWhileAnotherCopyRuns:
                return false;
            case Kept::notOverARefusedFile:
            {
                // Its own file stays as it is; the folder's other files are this copy's.
                const bool held = holdFolderWritten();
                if (held)
                    carryOver();
                tellFolderTaken();
                return held;
            }
            case Kept::inTheFile:
            case Kept::waitingForTheFolder:
                break;
        }

        const bool held = holdFolderWritten();
        setWaiting (! held);
        if (held)
            carryOver();
        tellFolderTaken();
        return held;
    }

    void Settings::carryOver()
    {
        if (carryFrom == nullptr || lock == nullptr)
            return;

        // What may not be carried is told; what the folder took no write of waits for a later
        // write. A file that reached the new folder meanwhile is its own, and stays.
        const auto missing = ZB::copyMissingFiles (*carryFrom, *lock, filesCarriedOver(), ZB::scannerSettingsLimits.maxBytes);
        notCarried.addArray (missing.refused);
        notCarried.removeDuplicates (false);
        movedFolder = ZB::currentPathOf (*carryFrom);
        if (! missing.unwritten.isEmpty())
            return;

        carryFrom.reset();
        folderTaken = true;
    }

    juce::File Settings::getCarryOverSource() const
    {
        return carryFrom != nullptr ? ZB::currentPathOf (*carryFrom) : juce::File();
    }

    void Settings::tellFolderTaken()
    {
        // What is told writes in the folder, which asks for it again: that ask tells nothing.
        if (telling || ! std::exchange (folderTaken, false) || onFolderTaken == nullptr)
            return;
        const juce::ScopedValueSetter<bool> tellingNow (telling, true);
        onFolderTaken (notCarried, movedFolder);
    }

    const juce::StringArray& Settings::filesCarriedOver()
    {
        static const juce::StringArray names {
            ZB::installLocationFileName,
            ZB::scannerLocationFileName,
            ZB::getScannerSettingsFile().getFileName(),
            ZB::scannerBlacklistFileName,
            EditorState::preferencesFileName,
            ScanQuestionMemory::file().getFileName(),
        };
        return names;
    }

    void Settings::setWaiting (bool waiting)
    {
        if (waiting == (kept == Kept::waitingForTheFolder))
            return;

        kept = waiting ? Kept::waitingForTheFolder : Kept::inTheFile;
        if (waiting)
        {
            // Writes do not fail any more: there are none until the folder is free. Until
            // then the countdown asks for it at its pace.
            if (std::exchange (failing, false) && onWritesFailing != nullptr)
                onWritesFailing (false);
            countdown.startTimer (StandaloneSettingsFile::options().millisecondsBeforeSaving);
        }
        else
        {
            // All this copy keeps goes into the folder it has taken: the framework writes every
            // value, not only those changed since it waited. Written when the countdown ends
            // (or by the write that asked).
            setNeedsToBeSaved (true);
            if (! countdown.isTimerRunning())
                countdown.startTimer (StandaloneSettingsFile::options().millisecondsBeforeSaving);
        }

        if (onFolderWaiting != nullptr)
            onFolderWaiting (waiting);
    }

    bool Settings::holdFolderWritten()
    {
        const auto folder = getFile().getParentDirectory();
        if (lock != nullptr && lock->holds (folder))
            return true;

        // Locked before anything is written there, so two copies never both write in it.
        folder.createDirectory();
        auto again = std::make_unique<ZB::FolderLock> (folder);
        if (again->isHeldElsewhere())
            return false;

        // The folder this copy held was moved or renamed (a lock that could not be taken on
        // a folder, one that cannot be opened, holds none): what the next start needs from it
        // (and no one has written anew at the path meanwhile) comes along into this one
        // (carryOver, right after). The settings file itself is this copy's to write. A folder
        // moved again before its files came along is still where they are.
        if (lock != nullptr && lock->getDescriptor() >= 0 && again->getDescriptor() >= 0)
        {
            if (carryFrom == nullptr)
                carryFrom = std::move (lock);
            notCarried.clear();
            folderTaken = false;
            // Tried again at the countdown's pace while the new folder takes no write.
            if ((kept == Kept::inTheFile || kept == Kept::waitingForTheFolder) && ! countdown.isTimerRunning())
                countdown.startTimer (StandaloneSettingsFile::options().millisecondsBeforeSaving);
        }
        lock = std::move (again);
        return true;
    }

    juce::String Settings::getStartNotice() const
    {
        switch (kept)
        {
            case Kept::notWhileAnotherCopyRuns:
                return "Another Tindral is running: this one keeps neither its session nor its settings (the theme and "
                       "the other choices included) when it ends; the other one keeps its own.";
            case Kept::notOverARefusedFile:
                return "The settings file " + refused.getFullPathName() + " could not be read and cannot be moved aside "
                       "(is its folder read-only?); Tindral started with default settings, keeps nothing of this run "
                       "and leaves that file as it is.";
            case Kept::inTheFile:
            case Kept::waitingForTheFolder:
                break;
        }
        if (refused != juce::File())
            return "The settings file could not be read; Tindral started with default settings. "
                   "The file is kept as " + refused.getFullPathName() + ".";
        return {};
    }

    std::unique_ptr<Settings> open (const juce::File& file, juce::File* refusedCopy)
    {
        const auto folder = file.getParentDirectory();
        folder.createDirectory();
        auto lock = std::make_unique<ZB::FolderLock> (folder);

        // Another copy's file is read as it is, or not at all: only the copy that keeps its
        // settings there sets a refused file aside. The framework's reader parses the file in
        // its constructor, without limits: a refused file never reaches it.
        if (lock->isHeldElsewhere())
            return std::make_unique<Settings> (ZB::SafeXml::isAcceptableSettingsFile (file) ? file : juce::File(),
                                               Settings::Kept::notWhileAnotherCopyRuns, juce::File(), nullptr);

        // Left by a write of this file that a kill ended half-way: only the holder of the
        // lock writes it, and this copy holds it now.
        ZB::removeTemporaryFilesOf (*lock, file);

        juce::File copy;
        const auto toRead = ZB::settingsFileToRead (file, &copy);
        if (refusedCopy != nullptr)
            *refusedCopy = copy;
        if (toRead == juce::File())
            return std::make_unique<Settings> (toRead, Settings::Kept::notOverARefusedFile, file, std::move (lock));
        return std::make_unique<Settings> (toRead, Settings::Kept::inTheFile, copy, std::move (lock));
    }
}
