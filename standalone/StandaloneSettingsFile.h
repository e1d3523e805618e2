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
        message thread; and at the end. A write that fails is tried again at the same pace.
        Settings that are not kept are never written. */
    class Settings : public juce::PropertiesFile
    {
    public:
        enum class Kept
        {
            inTheFile,
            notWhileAnotherCopyRuns, // another copy of the program holds the settings folder
            notOverARefusedFile      // a refused file that could not be set aside stays as it is
        };

        /** refused: where a file the input guard refused now is (its copy, or the file itself
            when it stays), or no file. */
        Settings (const juce::File& fileToRead, Kept kept, const juce::File& refused, std::unique_ptr<ZB::FolderLock> lock);
        ~Settings() override;

        Kept getKept() const noexcept { return kept; }

        /** Writes what changed now (what the countdown does); false when that failed. */
        bool writeNow();

        /** The framework's write of what changed, made only while this copy holds the folder
            written: the settings folder may have been moved or renamed since the start, and the
            path then names a new folder, whose lock this copy takes first. When another copy
            holds it, this one writes nothing from then on (see onNotice). Also what the end
            writes, in place of the framework's own unchecked write. */
        bool saveIfNeeded();

        /** What the musician is told about these settings at start; empty when nothing. */
        juce::String getStartNotice() const;

        /** Told on the message thread when writes start failing (true) and when one works
            again (false): once for each failing spell. */
        std::function<void (bool failing)> onWritesFailing;

        /** Told on the message thread, once, what the musician is to know when this copy stops
            keeping its settings because another copy holds the folder now written. */
        std::function<void (const juce::String& notice)> onNotice;

        static constexpr const char* folderTakenNotice
            = "The settings folder was moved or renamed while Tindral ran, and another Tindral keeps its settings "
              "there now: this one keeps neither its session nor its settings from here on; the other one keeps its own.";

    protected:
        void propertyChanged() override;

    private:
        struct Countdown : juce::Timer
        {
            std::function<void()> onEnd;
            void timerCallback() override { onEnd(); }
        };

        /** False when the folder at the file's path is held by another copy (see saveIfNeeded). */
        bool holdFolderWritten();

        Kept kept;
        const juce::File refused;
        std::unique_ptr<ZB::FolderLock> lock;
        Countdown countdown;
        bool failing = false;
    };

    /** The settings kept in this file. The first copy of the program holds a lock on the
        file's folder while it runs; a further copy reads the file as it is and keeps nothing
        of its own. A file the input guard refuses (damaged, of another kind, too deep or too
        large) is moved aside as "<name>.refused" (then ".refused.2" and so on, a few at most),
        refusedCopy (when given) tells where, and the settings start empty; one that can be
        neither moved nor removed is never read, and the settings start empty in memory. A
        missing file starts empty too. Never null. */
    std::unique_ptr<Settings> open (const juce::File& file, juce::File* refusedCopy = nullptr);
}
