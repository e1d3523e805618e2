#pragma once
#include "scanner/Structures/CustomKnownPluginList.h"
#include <condition_variable>
#include <mutex>

namespace PluginScanner
{
    /** The worker id on the command line: "--tindralscanner:<pipe>". Coordinator and worker share it. */
    inline constexpr const char* workerProcessId = "tindralscanner";

    /** The coordinator's end of the pipe to one worker process, which it owns: it knows the
        worker's process id, so a worker that hangs or lingers is killed and reaped. */
    class Superprocess final : private juce::ChildProcessCoordinator
    {
    public:
        explicit Superprocess (const juce::File& workerExecutable);

        /** Asks the worker to stop, then makes sure it is gone: killed after a short grace, and reaped. */
        ~Superprocess() override;

        using juce::ChildProcessCoordinator::sendMessageToWorker;

        /** Kills the worker at once (a hung test) and reaps it. */
        void killWorker();

        int getWorkerProcessId() const noexcept { return workerPid; }

        std::mutex mutex;
        std::condition_variable condition;
        std::unique_ptr<juce::XmlElement> pluginDescription;
        bool connectionLost = false;
        bool gotResult = false;

    private:
        int workerPid = 0;

        void handleMessageFromWorker (const juce::MemoryBlock& block) override;
        void handleConnectionLost() override;
        void reapWorker (int graceMs);

        JUCE_DECLARE_NON_COPYABLE (Superprocess)
    };

    /** The list's custom scanner: sends each file to a worker process and waits for its reply,
        at most the time limit; a worker that crashes, hangs or cannot be reached fails the file,
        and the next file gets a fresh worker. */
    class CustomPluginScanner final : public CustomKnownPluginList::CustomScanner,
                                      private juce::ChangeListener
    {
    public:
        /** settings: the user settings file to listen to (may be null, as in tests). */
        explicit CustomPluginScanner (juce::PropertiesFile* settings = nullptr);
        ~CustomPluginScanner() override;

        bool findPluginTypesFor (juce::AudioPluginFormat& format,
                                 juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& fileOrIdentifier) override;
        void scanFinished() override;

        /** The program started as worker; the running executable unless set (tests use the real program). */
        void setWorkerExecutable (const juce::File& executable) { workerExecutable = executable; }
        juce::File getWorkerExecutable() const { return workerExecutable; }

        /** How long one file may take before its worker counts as hung. */
        void setTimeLimitMs (int ms) { timeLimitMs = ms; }
        int getTimeLimitMs() const noexcept { return timeLimitMs; }
        static constexpr int defaultTimeLimitMs = 30000;

        /** The id of the current worker process, 0 when none (for tests). */
        int getWorkerProcessId() const;

        /** The request block: format name and file, each UTF-8 with a terminating zero. */
        static juce::MemoryBlock makeRequest (const juce::String& formatName, const juce::String& fileOrIdentifier);

    private:
        juce::PropertiesFile* settings;
        std::unique_ptr<Superprocess> superprocess;
        juce::File workerExecutable;
        int timeLimitMs = defaultTimeLimitMs;

        bool addPluginDescriptions (const juce::String& formatName, const juce::String& fileOrIdentifier,
                                    juce::OwnedArray<juce::PluginDescription>& result);
        void changeListenerCallback (juce::ChangeBroadcaster*) override {}

        JUCE_DECLARE_NON_COPYABLE (CustomPluginScanner)
    };
}
