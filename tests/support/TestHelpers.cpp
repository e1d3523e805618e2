/*
 * Shared plumbing for the test programs: scratch folders and sample files, a hand-driven message
 * loop and shared timer, lookups in the build folder, and checks on colours, audio and running
 * processes. Waiting is built in layers: dispatchPostedMessages posts a marker and waits through
 * runMessageLoopUntil, which runs the loop in short slices with runMessageLoop. Files are layered
 * too, as writeSineWav writes into a folder from makeTempFolder, which lies below the test home.
 * HOME must therefore point at the test folder before any of these are called, and the loop
 * functions belong on the message thread.
 */
#include "TestHelpers.h"
#include "base/events/SharedTimer.h"
#include <atomic>
#include <memory>

namespace TestHelpers
{
    juce::File getTestHome()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    }

    juce::File makeTempFolder (const juce::String& prefix)
    {
        // The name is the prefix itself, or the prefix with a number when that is taken;
        // createDirectory also makes the missing "tmp" parent.
        auto folder = getTestHome().getChildFile ("tmp").getNonexistentChildFile (prefix, {}, false);
        folder.createDirectory();
        return folder;
    }

    void tickSharedTimer (int ticks)
    {
        // The ticks run one after the other on the calling thread, with no waiting in between.
        for (int i = 0; i < ticks; ++i)
            ZB::Events::SharedTimer::getInstance()->tick();
    }

    bool clearlyDiffer (juce::Colour a, juce::Colour b)
    {
        // Alpha is ignored and the bound is strict: black against (20, 20, 20) sums to 60 and is
        // not clear, against (21, 20, 20) it sums to 61 and is.
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60;
    }

    void hideAlertWindowsIn (juce::Component& parent)
    {
        std::vector<juce::Component::SafePointer<juce::Component>> alerts;
        for (auto* child : parent.getChildren())
            if (dynamic_cast<juce::AlertWindow*> (child) != nullptr)
                alerts.emplace_back (child);

        // An alert deleted as a result of hiding an earlier one reads as null here and is skipped.
        for (auto& alert : alerts)
            if (auto* shown = alert.getComponent())
                shown->setVisible (false);
    }

    void runMessageLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        // The condition is tested before the clock, so one that already holds succeeds without
        // running the loop, and one met during the last slice still counts.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            runMessageLoop (5);
        }
        return true;
    }

    bool dispatchPostedMessages (int timeoutMs)
    {
        // The flag is shared because the posted message may still run after a timeout has ended
        // this call.
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        return runMessageLoopUntil ([reached] { return reached->load(); }, timeoutMs);
    }

    juce::File getBuildFile (const juce::String& relativePath)
    {
        return juce::File (TINDRAL_BUILD_DIR).getChildFile (relativePath);
    }

    juce::File findInBuild (const juce::String& fileName)
    {
        // Directories are searched for as well as files, since a plug-in bundle is a folder.
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (TINDRAL_BUILD_DIR), true, fileName,
                                                                juce::File::findFilesAndDirectories))
            return entry.getFile();
        return {};
    }

    juce::File writeSineWav (int numSamples)
    {
        const auto file = makeTempFolder ("sample").getChildFile ("sine.wav");
        juce::AudioBuffer<float> sine (1, numSamples);
        // A step of 0.05 radians per sample is about 382 Hz at 48 kHz.
        for (int i = 0; i < numSamples; ++i)
            sine.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
        if (writer == nullptr)
            return {};
        writer->writeFromAudioSampleBuffer (sine, 0, numSamples);
        return file;
    }

    int countLiveProcessesOf (const juce::File& program, const juce::String& commandLinePart)
    {
        int count = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            juce::MemoryBlock data;
            // Entries of /proc that are not processes have no cmdline, and a process may end
            // between the listing and this read; both are passed over.
            if (! entry.getFile().getChildFile ("cmdline").loadFileAsData (data))
                continue;
            const auto commandLine = juce::String::fromUTF8 ((const char*) data.getData(), (int) data.getSize());
            // The program name stands in brackets and may hold a bracket itself, so the state
            // letter is looked for after the last one: "42 (a) b) Z 1" leaves "Z 1".
            const auto state = entry.getFile().getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false).trim();
            if (commandLine.startsWith (program.getFullPathName()) && commandLine.contains (commandLinePart) && ! state.startsWith ("Z"))
                ++count;
        }
        return count;
    }

    float peak (const juce::AudioBuffer<float>& buffer)
    {
        // Starting from zero, a buffer without channels or samples has a peak of 0.
        float result = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            result = std::max (result, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
        return result;
    }
}
