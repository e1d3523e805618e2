// What testing one plug-in file in a worker costs beyond loading the plug-in itself:
// starting and stopping a worker (once per scan and once after each failed file), and one
// request with its reply on a running worker (every file). The plug-in's own load time is
// BM_ScanFileOnRunningWorker minus BM_RoundTripOnRunningWorker.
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

    // The two halves of the above, timed apart.
    void BM_WorkerStartOnly (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto worker = std::make_unique<PluginScanner::Superprocess> (program);
            state.PauseTiming();
            worker.reset();
            state.ResumeTiming();
        }
    }
    BENCHMARK (BM_WorkerStartOnly)->Unit (benchmark::kMillisecond)->Iterations (10);

    void BM_WorkerStopOnly (benchmark::State& state)
    {
        for (auto _ : state)
        {
            state.PauseTiming();
            auto worker = std::make_unique<PluginScanner::Superprocess> (program);
            state.ResumeTiming();
            worker.reset();
        }
    }
    BENCHMARK (BM_WorkerStopOnly)->Unit (benchmark::kMillisecond)->Iterations (10);

    // A request and its reply for a file that holds no plug-in: the pipe, the request,
    // the reply's XML, with next to nothing loaded.
    void BM_RoundTripOnRunningWorker (benchmark::State& state)
    {
        PluginScanner::CustomPluginScanner scanner;
        scanner.setWorkerExecutable (program);
        juce::VSTPluginFormat vst;
        juce::OwnedArray<juce::PluginDescription> found;
        const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tindral-bench-empty.so");
        empty.replaceWithText ("not a plug-in");
        scanner.findPluginTypesFor (vst, found, empty.getFullPathName()); // starts the worker

        for (auto _ : state)
            if (! scanner.findPluginTypesFor (vst, found, empty.getFullPathName()))
                state.SkipWithError ("request failed");

        scanner.scanFinished();
        empty.deleteFile();
    }
    BENCHMARK (BM_RoundTripOnRunningWorker)->Unit (benchmark::kMillisecond)->Iterations (100);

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

    if (std::getenv ("TINDRAL_KEEP_BENCH_HOME") == nullptr)
        home.deleteRecursively();
    else
        std::printf ("logs kept in %s\n", home.getFullPathName().toRawUTF8());
    return result;
}
