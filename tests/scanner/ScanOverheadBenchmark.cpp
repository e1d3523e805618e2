// What testing one plug-in file in a worker costs beyond loading the plug-in itself:
// starting a worker, and one request with its reply on a running worker.
#include "scanner/Scanning/CustomPluginScanner.h"
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cstdlib>

namespace
{
    juce::File findInBuild (const juce::String& name)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (TINDRAL_BUILD_DIR), true, name,
                                                                juce::File::findFilesAndDirectories))
            return entry.getFile();
        return {};
    }

    juce::File program, tone;

    // Worker start, connection, stop and reap: paid once per scan and once per failed file.
    void BM_WorkerStartAndStop (benchmark::State& state)
    {
        for (auto _ : state)
        {
            PluginScanner::Superprocess worker (program);
            benchmark::DoNotOptimize (worker.getWorkerProcessId());
        }
    }
    BENCHMARK (BM_WorkerStartAndStop)->Unit (benchmark::kMillisecond)->Iterations (20);

    // One file on a running worker: request, the worker's load of the plug-in, reply.
    void BM_ScanFileOnRunningWorker (benchmark::State& state)
    {
        PluginScanner::CustomPluginScanner scanner;
        scanner.setWorkerExecutable (program);
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        scanner.findPluginTypesFor (vst, found, tone.getFullPathName()); // starts the worker

        for (auto _ : state)
        {
            found.clear();
            if (! scanner.findPluginTypesFor (vst, found, tone.getFullPathName()) || found.size() != 1)
                state.SkipWithError ("scan failed");
        }
        scanner.scanFinished();
    }
    BENCHMARK (BM_ScanFileOnRunningWorker)->Unit (benchmark::kMillisecond)->Iterations (50);

    // The same plug-in loaded in this process: the part of the above that is the plug-in's own.
    void BM_LoadPluginInProcess (benchmark::State& state)
    {
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        for (auto _ : state)
        {
            found.clear();
            vst.findAllTypesForFile (found, tone.getFullPathName());
            if (found.size() != 1)
                state.SkipWithError ("load failed");
        }
    }
    BENCHMARK (BM_LoadPluginInProcess)->Unit (benchmark::kMillisecond)->Iterations (50);

    // A whole one-file scan from nothing: worker start, request, reply, worker end.
    void BM_OneFileScanWithItsOwnWorker (benchmark::State& state)
    {
        juce::VSTPluginFormat vst;
        for (auto _ : state)
        {
            PluginScanner::CustomPluginScanner scanner;
            scanner.setWorkerExecutable (program);
            juce::OwnedArray<juce::PluginDescription> found;
            if (! scanner.findPluginTypesFor (vst, found, tone.getFullPathName()))
                state.SkipWithError ("scan failed");
            scanner.scanFinished();
        }
    }
    BENCHMARK (BM_OneFileScanWithItsOwnWorker)->Unit (benchmark::kMillisecond)->Iterations (20);
}

int main (int argc, char** argv)
{
    // Logs and settings go to a throw-away home, never the user's.
    const auto home = juce::File::createTempFile ("").getParentDirectory().getNonexistentChildFile ("tindral-bench", {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        program = findInBuild ("Tindral - Plugin Scanner");
        tone = findInBuild ("libTone Fixture.so");
        if (! program.existsAsFile() || ! tone.existsAsFile())
        {
            std::fprintf (stderr, "build the scanner program and the Tone Fixture first\n");
            result = 1;
        }
        else
        {
            benchmark::Initialize (&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
        }
        juce::DeletedAtShutdown::deleteAll();
    }

    home.deleteRecursively();
    return result;
}
