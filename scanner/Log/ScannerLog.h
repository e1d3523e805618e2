#pragma once
#include "platform/FileInUse.h"
#include <juce_events/juce_events.h>
#include <memory>

// The scanner's own log: one file per process (the list window and every scan
// worker), one line per operation, so a user can send the whole story to support.
namespace PluginScanner
{
    /** The scanner's data folder (~/.config/Quellmark/Tindral): logs, blacklist file. Not created here. */
    juce::File getScannerDataFolder();

    /** The folder of the log files, below the data folder. */
    juce::File getScannerLogFolder();

    /** How many log files are kept; older ones go when a process starts. */
    inline constexpr int logFilesLimit = 40;

    /** Writes one line naming the caller (object may be null) and the calling thread. */
    void logLine (const juce::String& text, const void* object = nullptr);

    /** The process-wide log file; also JUCE's current logger once the message loop runs. */
    class QMLoggerSingleton final : public juce::Logger,
                                    public juce::DeletedAtShutdown,
                                    public juce::AsyncUpdater
    {
    public:
        QMLoggerSingleton();
        ~QMLoggerSingleton() override;

        void logMessage (const juce::String& message) override;
        void handleAsyncUpdate() override;

        juce::File getLogFile() const { return logFile; }

        /** Deletes all but the newest `keep` "*.txt" files of the folder, never `ownFile`
            and never the file of another process that is still running. */
        static void purgeOldLogs (const juce::File& folder, const juce::File& ownFile, int keep);

        /** "[date time ms] message\r\n" as written to the file. */
        static juce::String formatLine (const juce::String& message, juce::Time now);

        JUCE_DECLARE_SINGLETON_SINGLETHREADED (QMLoggerSingleton, true)

    private:
        juce::File logFile;
        std::unique_ptr<ZB::FileInUseMark> logFileInUse;
        const juce::String neverLogged;

        JUCE_DECLARE_NON_COPYABLE (QMLoggerSingleton)
    };

    /** A member that logs its owner's creation and destruction with a live count. */
    class InstanceTracer
    {
    public:
        explicit InstanceTracer (const juce::String& name);
        ~InstanceTracer();

        static int getCount();

    private:
        juce::String name;
        JUCE_DECLARE_NON_COPYABLE (InstanceTracer)
    };
}
