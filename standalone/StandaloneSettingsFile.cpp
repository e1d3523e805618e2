#include "StandaloneSettingsFile.h"
#include "platform/SafeXml.h"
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
        if (kept == Kept::inTheFile && ! countdown.isTimerRunning())
            countdown.startTimer (StandaloneSettingsFile::options().millisecondsBeforeSaving);
    }

    bool Settings::writeNow()
    {
        if (kept != Kept::inTheFile)
            return false;

        const bool written = saveIfNeeded();
        if (kept != Kept::inTheFile)
            return false;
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
        if (kept == Kept::inTheFile && needsToBeSaved() && ! holdFolderWritten())
        {
            kept = Kept::notWhileAnotherCopyRuns;
            countdown.stopTimer();
            // Writes do not fail any more: there are none.
            if (std::exchange (failing, false) && onWritesFailing != nullptr)
                onWritesFailing (false);
            if (onNotice != nullptr)
                onNotice (folderTakenNotice);
        }

        // What is not kept is not written (a second copy's framework options say so too).
        if (kept != Kept::inTheFile)
            return ! needsToBeSaved();
        return juce::PropertiesFile::saveIfNeeded();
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
        lock = std::move (again);
        return true;
    }

    juce::String Settings::getStartNotice() const
    {
        switch (kept)
        {
            case Kept::notWhileAnotherCopyRuns:
                return "Another Tindral is running: this one keeps neither its session nor its settings when it ends; "
                       "the other one keeps its own.";
            case Kept::notOverARefusedFile:
                return "The settings file " + refused.getFullPathName() + " could not be read and cannot be moved aside "
                       "(is its folder read-only?); Tindral started with default settings, keeps nothing of this run "
                       "and leaves that file as it is.";
            case Kept::inTheFile:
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

        juce::File copy;
        const auto toRead = ZB::settingsFileToRead (file, &copy);
        if (refusedCopy != nullptr)
            *refusedCopy = copy;
        if (toRead == juce::File())
            return std::make_unique<Settings> (toRead, Settings::Kept::notOverARefusedFile, file, std::move (lock));
        return std::make_unique<Settings> (toRead, Settings::Kept::inTheFile, copy, std::move (lock));
    }
}
