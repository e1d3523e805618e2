/*
 * Runs each plug-in test in a separate worker process and turns the worker's XML reply into
 * plug-in descriptions. A request starts a worker if there is none, sends the format and file,
 * then blocks until a callback from the pipe sets a flag under the shared mutex and signals the
 * condition. A worker that answers is kept for the next file. One that fails is destroyed, which
 * also reaps its process, as happens when the scan finishes.
 */
#include "CustomPluginScanner.h"
#include "WorkerProcesses.h"
#include "platform/PluginXml.h"
#include "platform/SafeXml.h"
#include "scanner/App/ScannerSettings.h"
#include "scanner/Log/ScannerLog.h"

namespace PluginScanner
{
    //==============================================================================
    Superprocess::Superprocess (const juce::File& workerExecutable)
    {
        // The worker's output goes nowhere (no pipe that nobody reads: a chatty plug-in would fill
        // it and look hung). The launch and the search for the new child are one step, so two
        // scanners in one process never take each other's worker.
        logLine ("Superprocess::Superprocess() launching " + workerExecutable.getFullPathName(), this);
        // The lock lives to the end of the constructor and so covers the snapshot, the launch and
        // the search. The snapshot must come before the launch, or the new worker would count as
        // an old one.
        const auto lock = WorkerProcesses::lockLaunches();
        const auto before = WorkerProcesses::findWorkerChildren (workerProcessId);
        launchWorkerProcess (workerExecutable, workerProcessId, 0, 0);
        logLine ("Superprocess::Superprocess() connected", this);
        workerPid = WorkerProcesses::findNewWorkerChild (workerProcessId, before);
        logLine ("Superprocess::Superprocess() launchWorkerProcess launched...", this);
    }

    Superprocess::~Superprocess()
    {
        // The stop request goes first, so that the two seconds of grace are spent on a worker that
        // already knows it should end.
        killWorkerProcess();
        reapWorker (2000);
    }

    void Superprocess::killWorker()
    {
        logLine ("Superprocess::killWorker() pid " + juce::String (workerPid), this);
        WorkerProcesses::killNow (workerPid);
        reapWorker (0);
    }

    void Superprocess::reapWorker (int graceMs)
    {
        // Clearing the id makes a second call do nothing. After killWorker() the destructor
        // therefore neither waits again nor signals an id that the system may have given to
        // another process.
        if (workerPid > 0)
            WorkerProcesses::waitOrKill (workerPid, graceMs);
        workerPid = 0;
    }

    void Superprocess::handleMessageFromWorker (const juce::MemoryBlock& block)
    {
        // This can run on a background thread. The flag changes under the mutex the waiting thread
        // holds while it checks, so the wake-up cannot be lost. gotResult is set even if parsing
        // gives null, which ends the wait with no types added.
        const std::lock_guard<std::mutex> lock (mutex);
        logLine ("Superprocess::handleMessageFromWorker()", this);
        pluginDescription = ZB::SafeXml::parse (block.toString());
        gotResult = true;
        condition.notify_one();
    }

    void Superprocess::handleConnectionLost()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        logLine ("Superprocess::handleConnectionLost()", this);
        connectionLost = true;
        condition.notify_one();
    }

    //==============================================================================
    CustomPluginScanner::CustomPluginScanner (juce::PropertiesFile* settingsToWatch)
        : settings (settingsToWatch),
          workerExecutable (juce::File::getSpecialLocation (juce::File::currentExecutableFile))
    {
        logLine ("CustomPluginScanner::CustomPluginScanner()", this);
        if (settings != nullptr)
            settings->addChangeListener (this);
    }

    CustomPluginScanner::~CustomPluginScanner()
    {
        logLine ("CustomPluginScanner::~CustomPluginScanner()", this);
        // The settings file keeps a plain pointer to its listeners, so it must outlive this
        // scanner and forget it here.
        if (settings != nullptr)
            settings->removeChangeListener (this);
        superprocess.reset();
    }

    int CustomPluginScanner::getWorkerProcessId() const
    {
        return superprocess != nullptr ? superprocess->getWorkerProcessId() : 0;
    }

    bool CustomPluginScanner::findPluginTypesFor (juce::AudioPluginFormat& format,
                                                  juce::OwnedArray<juce::PluginDescription>& result,
                                                  const juce::String& fileOrIdentifier)
    {
        logLine ("CustomPluginScanner::findPluginTypesFor() Sending message to scan: " + fileOrIdentifier, this);

        // True means that the worker can be used again, not that types were found: a file without
        // plug-ins also gives true and leaves the result empty.
        if (addPluginDescriptions (format.getName(), fileOrIdentifier, result))
            return true;

        superprocess.reset();
        return false;
    }

    void CustomPluginScanner::scanFinished()
    {
        logLine ("CustomPluginScanner::scanFinished()", this);
        superprocess.reset();
    }

    juce::MemoryBlock CustomPluginScanner::makeRequest (const juce::String& formatName, const juce::String& fileOrIdentifier)
    {
        // The worker reads the strings back in this same order. For "VST3" and "/a/b.vst3" the
        // block holds 5 + 10 = 15 bytes.
        juce::MemoryOutputStream stream;
        stream.writeString (formatName);
        stream.writeString (fileOrIdentifier);
        return stream.getMemoryBlock();
    }

    bool CustomPluginScanner::addPluginDescriptions (const juce::String& formatName, const juce::String& fileOrIdentifier,
                                                     juce::OwnedArray<juce::PluginDescription>& result)
    {
        if (superprocess == nullptr)
            superprocess = std::make_unique<Superprocess> (workerExecutable);

        // Without a process id the worker could not be killed if it hung, so nothing is sent to
        // it.
        if (superprocess->getWorkerProcessId() <= 0 || ! superprocess->sendMessageToWorker (makeRequest (formatName, fileOrIdentifier)))
            return false;

        // The limit starts after the launch and the send, so a slow start does not use up the
        // file's time. The steady clock ignores changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeLimitMs);

        for (;;)
        {
            // Cancelling returns true with nothing added, so the caller does not treat the worker
            // as failed.
            if (shouldExit())
                return true;

            std::unique_lock<std::mutex> lock (superprocess->mutex);
            // Waiting in slices of 50 ms lets a cancel be noticed quickly. The last slice is cut
            // to fit: with 30 ms left it waits 30, not 50.
            const auto sliceEnd = std::min (deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds (50));

            if (! superprocess->condition.wait_until (lock, sliceEnd, [this] { return superprocess->gotResult || superprocess->connectionLost; }))
            {
                if (std::chrono::steady_clock::now() < deadline)
                    continue;

                // A worker that answers pings but never replies is stuck in the plug-in: end it.
                lock.unlock();
                logLine ("CustomPluginScanner::addPluginDescriptions() no reply within "
                         + juce::String (timeLimitMs) + " ms, the plug-in hangs: " + fileOrIdentifier, this);
                superprocess->killWorker();
                return false;
            }

            // Both flags are cleared while locked, since one left set would end the next file's
            // wait at once. Moving the reply out lets it be read after unlocking.
            const bool lost = superprocess->connectionLost;
            superprocess->connectionLost = false;
            superprocess->gotResult = false;
            const auto xml = std::move (superprocess->pluginDescription);
            lock.unlock();

            if (xml != nullptr)
            {
                for (auto* child : xml->getChildIterator())
                {
                    auto desc = std::make_unique<juce::PluginDescription>();
                    if (ZB::PluginXml::fromXml (*child, *desc))
                        result.add (desc.release());
                }
            }

            // When the reply and the loss of the connection both came in before this wake-up, the
            // types are still added, but false makes the caller replace the worker.
            return ! lost;
        }
    }
}
