#pragma once
#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>

namespace ZB { class FolderLock; }

namespace QM::StandaloneSettingsFile
{
    /** The program's settings file: ~/.config/Quellmark/Tindral/Tindral.settings, the
        framework's properties XML. */
    juce::PropertiesFile::Options options();

    /** The settings as the program holds them. They reach the file at most a few seconds after
        the first change not yet written, however often they change after it (a countdown that
        later changes do not restart), written beside the file and moved into place, on the
        message thread; and at the end. A write that fails is tried again at the same pace, and
        so is one that waits for the settings folder (see mayWriteFolder). Settings that are not
        kept are never written. */
    class Settings : public juce::PropertiesFile
    {
    public:
        enum class Kept
        {
            inTheFile,
            waitingForTheFolder,     // the folder was moved, and another copy holds the one at its path now
            notWhileAnotherCopyRuns, // another copy of the program held the settings folder at the start
            notOverARefusedFile      // a refused file that could not be set aside stays as it is
        };

        /** refused: where a file the input guard refused now is (its copy, or the file itself
            when it stays), or no file. */
        Settings (const juce::File& fileToRead, Kept kept, const juce::File& refused, std::unique_ptr<ZB::FolderLock> lock);
        ~Settings() override;

        Kept getKept() const noexcept { return kept; }

        /** Writes what changed now (what the countdown does); false when that failed. */
        bool writeNow();

        /** The framework's write of what changed, made only while mayWriteFolder says so. Also
            what the end writes, in place of the framework's own unchecked write. */
        bool saveIfNeeded();

        /** Whether this copy may write in the settings folder now: only while it holds the
            folder at the file's path. The settings folder may have been moved or renamed since
            the start, and the path then names a new folder, whose lock this copy takes first.
            When another copy holds that one, this one waits: it keeps what it has in memory,
            says so (onFolderWaiting), and takes the folder as soon as it is free (every later
            ask tries again, and the countdown asks at its pace) to write all it keeps there.
            A copy that started while another ran never writes. */
        bool mayWriteFolder();

        /** What the musician is told about these settings at start; empty when nothing. */
        juce::String getStartNotice() const;

        /** Told on the message thread when writes start failing (true) and when one works
            again (false): once for each failing spell. A carry-over into a new folder at the
            file's path that the folder took no write of (see onFolderTaken) counts as a
            failing write until it has been made. */
        std::function<void (bool failing)> onWritesFailing;

        /** Where the files a carry-over into a new folder still has to bring are (the folder
            this copy held before, where it is now); no file when none waits to be carried. */
        juce::File getCarryOverSource() const;

        /** Told on the message thread when this copy starts waiting for the settings folder
            (true) and when it has taken the folder (false): the write that asked, or the
            countdown right after, puts all its settings there. */
        std::function<void (bool waiting)> onFolderWaiting;

        /** Told on the message thread when this copy has taken a new folder at the file's path
            (the one it held was moved or renamed) and carried over into it, from the one it
            held, the program's files it needs at the next start that the new folder lacked:
            notCarried names those that may not be carried (see ZB::copyMissingFiles), and
            movedFolder is where they stay (no file when that folder is gone). A new folder that
            takes no write for a while (read-only, full) gets them, and this is told, once a
            later write can make them (each write tries again). Told after the write that asked
            has its answer. */
        std::function<void (const juce::StringArray& notCarried, const juce::File& movedFolder)> onFolderTaken;

        /** The files of the settings folder, beside this one, that the program needs to start
            as before (the install and scanner locations, the plug-in scanner's settings and
            blacklist, the preferences, the scan question's answer): carried over into a new
            folder at the path when this copy takes one. */
        static const juce::StringArray& filesCarriedOver();

        static constexpr const char* folderTakenNotice
            = "The settings folder was moved or renamed while Tindral ran, and another Tindral keeps its settings "
              "there now. This one keeps its session and settings in memory only, and writes them there as soon as "
              "the other one has ended; if this one ends first, they are lost.";

    protected:
        void propertyChanged() override;

    private:
        struct Countdown : juce::Timer
        {
            std::function<void()> onEnd;
            void timerCallback() override { onEnd(); }
        };

        /** False when the folder at the file's path is held by another copy (see mayWriteFolder). */
        bool holdFolderWritten();
        /** Carries over what a new folder lacks, when a carry-over waits; it waits no more once
            the new folder took every write. */
        void carryOver();
        void setWaiting (bool waiting);
        void tellFolderTaken();

        Kept kept;
        const juce::File refused;
        std::unique_ptr<ZB::FolderLock> lock;
        Countdown countdown;
        bool failing = false;

        // The folder held before a new one was taken, while its files wait to be carried over.
        std::unique_ptr<ZB::FolderLock> carryFrom;
        // A new folder taken and not yet told (onFolderTaken), with what was left behind.
        bool folderTaken = false, telling = false;
        juce::StringArray notCarried;
        juce::File movedFolder;
    };

    /** The settings kept in this file. The first copy of the program holds a lock on the
        file's folder while it runs; a further copy reads the file as it is and keeps nothing
        of its own. A file the input guard refuses (damaged, of another kind, too deep or too
        large) is moved aside as "<name>.refused" (then ".refused.2" and so on, a few at most),
        refusedCopy (when given) tells where, and the settings start empty; one that can be
        neither moved nor removed is never read, and the settings start empty in memory. A
        missing file starts empty too. The copy that holds the lock first removes what writes
        of the file killed half-way left beside it (the framework's temporary files of it):
        no other copy writes the file while the lock is held. Never null. */
    std::unique_ptr<Settings> open (const juce::File& file, juce::File* refusedCopy = nullptr);
}
