#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <deque>
#include <thread>
#include <mutex>

namespace PluginScanner
{
    /** The worker's end of the pipe: queues each request on the pipe thread and tests the files
        one at a time on its message thread, replying with a "LIST" of what each file holds. */
    class PluginScannerSubprocess final : public juce::ChildProcessWorker,
                                          private juce::AsyncUpdater
    {
    public:
        PluginScannerSubprocess();
        ~PluginScannerSubprocess() override;

        void handleMessageFromCoordinator (const juce::MemoryBlock& block) override;
        void handleConnectionLost() override;

        /** Tests the file of one request and replies; false when no reply was sent. */
        bool doScan (const juce::MemoryBlock& block);

        /** Ends this process as soon as the coordinator that started it is gone, even while the
            message thread is stuck in a plug-in (which would never see the lost connection). */
        void watchCoordinator();

        /** The "LIST" reply text for a set of descriptions. */
        static juce::String makeReply (const juce::OwnedArray<juce::PluginDescription>& results);

    private:
        std::mutex mutex;
        std::deque<juce::MemoryBlock> pendingBlocks;
        juce::AudioPluginFormatManager formatManager;
        std::thread coordinatorWatch;
        std::atomic<bool> stopWatching { false };

        void handleAsyncUpdate() override;
        void sendPluginDescriptions (const juce::OwnedArray<juce::PluginDescription>& results);

        JUCE_DECLARE_NON_COPYABLE (PluginScannerSubprocess)
    };
}
