/*
 * Tests plug-ins inside the worker process and sends back what it finds. Requests arrive on the
 * pipe's thread and enter a queue guarded by the mutex. An async update then wakes the message
 * thread, which empties the queue, loading one file after another and replying to each. Two
 * further threads can end the process when the coordinator is gone: one polls the parent's id, the
 * other starts when the connection is lost.
 */
#include "PluginScannerSubprocess.h"
#include "scanner/Log/ScannerLog.h"
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace PluginScanner
{
    PluginScannerSubprocess::PluginScannerSubprocess()
    {
        // The manager owns these formats. doScan() finds one by comparing its name with the
        // request's, so a format that is not added here cannot be scanned.
        formatManager.addFormat (new juce::VSTPluginFormat());
        formatManager.addFormat (new juce::VST3PluginFormat());
        logLine ("PluginScannerSubprocess::PluginScannerSubprocess()", this);
    }

    PluginScannerSubprocess::~PluginScannerSubprocess()
    {
        // The flag must be set before the join, or the loop would never end. The join can take
        // about 200 ms, the length of the loop's sleep. An unjoined thread would terminate the
        // program when destroyed.
        stopWatching = true;
        if (coordinatorWatch.joinable())
            coordinatorWatch.join();
        // JUCE expects no update to be pending when the object goes away, as its callback would
        // reach a destroyed object.
        cancelPendingUpdate();
    }

    void PluginScannerSubprocess::watchCoordinator()
    {
        // The coordinator is this process's parent; when it dies the worker is re-parented.
        const auto coordinator = getppid();
        // Call this once at most: assigning to a std::thread that is still running terminates the
        // program. The parent's id is read before the thread starts, so each later check compares
        // with the same value.
        coordinatorWatch = std::thread ([this, coordinator]
        {
            while (! stopWatching)
            {
                // _Exit runs no destructors or exit handlers, so it needs nothing from a message
                // thread that may be blocked.
                if (getppid() != coordinator)
                    std::_Exit (0);
                std::this_thread::sleep_for (std::chrono::milliseconds (200));
            }
        });
    }

    void PluginScannerSubprocess::handleMessageFromCoordinator (const juce::MemoryBlock& block)
    {
        logLine ("PluginScannerSubprocess::handleMessageFromCoordinator()", this);

        if (block.isEmpty())
        {
            logLine ("PluginScannerSubprocess::handleMessageFromCoordinator() returning empty", this);
            return;
        }

        logLine ("PluginScannerSubprocess::handleMessageFromCoordinator() waiting for mutex if(!doscan(mb)", this);
        {
            // The lock covers only the push. It is released before the update is triggered, so the
            // message thread can take the block straight away.
            const std::lock_guard<std::mutex> lock (mutex);
            logLine ("PluginScannerSubprocess::handleMessageFromCoordinator() got the mutex for if(!doscan(mb)", this);
            pendingBlocks.push_back (block);
        }

        logLine ("PluginScannerSubprocess::handleMessageFromCoordinator() calling triggerAsyncUpdate()", this);
        triggerAsyncUpdate();
        logLine ("PluginScannerSubprocess::handleMessageFromCoordinator() called triggerAsyncUpdate()", this);
    }

    void PluginScannerSubprocess::handleConnectionLost()
    {
        logLine ("PluginScannerSubprocess::handleConnectionLost()", this);
        // The quit has to run on the message thread, while this callback can come from another
        // one.
        juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });

        // A worker whose message thread is stuck in a plug-in would never see the quit: it must
        // not outlive its coordinator, so it ends itself after a short grace.
        std::thread ([]
        {
            // The thread captures nothing, so it may outlive this object. If the normal quit works
            // within three seconds, the process is gone before this wakes.
            std::this_thread::sleep_for (std::chrono::seconds (3));
            std::_Exit (0);
        }).detach();
    }

    void PluginScannerSubprocess::handleAsyncUpdate()
    {
        logLine ("PluginScannerSubprocess::handleAsyncUpdate()", this);

        // JUCE may merge several triggers into one callback, so the loop runs until the queue is
        // empty: three requests queued before one callback give three calls of doScan().
        for (;;)
        {
            logLine ("PluginScannerSubprocess::handleAsyncUpdate() waiting for mutex", this);
            juce::MemoryBlock block;
            {
                // The block is moved out under the lock and tested after it is released. A slow
                // plug-in thus does not stop the pipe's thread from queueing more.
                const std::lock_guard<std::mutex> lock (mutex);
                logLine ("PluginScannerSubprocess::handleAsyncUpdate() got the mutex successfully", this);
                if (pendingBlocks.empty())
                    break;
                block = std::move (pendingBlocks.front());
                pendingBlocks.pop_front();
                logLine ("PluginScannerSubprocess::handleAsyncUpdate() returning block out", this);
            }

            logLine ("PluginScannerSubprocess::handleAsyncUpdate() calling doScan(block)", this);
            doScan (block);
        }

        logLine ("PluginScannerSubprocess::handleAsyncUpdate() block is empty, returning", this);
    }

    bool PluginScannerSubprocess::doScan (const juce::MemoryBlock& block)
    {
        logLine ("PluginScannerSubprocess::doScan()", this);
        // The stream reads the caller's memory without copying it, so the block must outlive the
        // stream. The format name comes first, then the file, as makeRequest() wrote them.
        juce::MemoryInputStream stream { block, false };
        logLine ("MemoryInputStream stream{ block, false };", this);
        const auto formatName = stream.readString();
        logLine ("const auto formatName = stream.readString();", this);
        const auto identifier = stream.readString();
        logLine ("const auto identifier = stream.readString();", this);
        logLine ("[Subprocess Scanning] " + identifier + " [" + formatName + "]", this);

        // This description only serves to ask the format about its threading needs below; it is
        // not part of the reply.
        juce::PluginDescription pd;
        pd.fileOrIdentifier = identifier;
        pd.uniqueId = pd.deprecatedUid = 0;

        juce::AudioPluginFormat* matchingFormat = nullptr;
        for (auto* format : formatManager.getFormats())
        {
            if (format->getName() == formatName)
            {
                matchingFormat = format;
                break;
            }
        }

        // Calls from handleAsyncUpdate() are on the message thread, so the threading test matters
        // only to other callers. This path sends no reply.
        if (matchingFormat == nullptr
            || (! juce::MessageManager::getInstance()->isThisTheMessageThread()
                && ! matchingFormat->requiresUnblockedMessageThreadDuringCreation (pd)))
        {
            logLine ("PluginScannerSubprocess::doScan() returning false if(matchingFormat == ...", this);
            return false;
        }

        logLine ("PluginScannerSubprocess::doScan() formatName: " + formatName + " | identifier: " + identifier, this);

        juce::OwnedArray<juce::PluginDescription> results;
        // This may run the plug-in's own code, so a crash here takes down the worker and not the
        // coordinator.
        matchingFormat->findAllTypesForFile (results, identifier);
        logLine (juce::String ("[150 for]Results ") + (results.isEmpty() ? "empty" : "available"), this);

        // An empty result is sent too: a "LIST" without children ends the coordinator's wait as a
        // success with no types.
        sendPluginDescriptions (results);
        logLine ("PluginScannerSubprocess::doScan() returning true", this);
        return true;
    }

    juce::String PluginScannerSubprocess::makeReply (const juce::OwnedArray<juce::PluginDescription>& results)
    {
        // The list element takes ownership of each released child and deletes it.
        juce::XmlElement xml ("LIST");
        for (auto* desc : results)
            xml.addChildElement (desc->createXml().release());
        return xml.toString();
    }

    void PluginScannerSubprocess::sendPluginDescriptions (const juce::OwnedArray<juce::PluginDescription>& results)
    {
        logLine ("PluginScannerSubprocess::sendPluginDescriptions(const OwnedArray<PluginDescription>& results)", this);
        const auto text = makeReply (results);

        // The size is in bytes, not characters, as a name with "é" needs two bytes for that
        // letter. The terminating zero is not sent, because the block carries its own length.
        if (sendMessageToCoordinator ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
            logLine ("PluginScannerSubprocess::sendPluginDescriptions(const OwnedArray<PluginDescription>& results) successfully sent the message To coordinator", this);
        else
            logLine ("PluginScannerSubprocess::sendPluginDescriptions(const OwnedArray<PluginDescription>& results) message not sent", this);
    }
}
