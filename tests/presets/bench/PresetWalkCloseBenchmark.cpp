// How long closing a browser waits for its refresh thread while the thread walks a large
// preset tree: 100,000 files in 100 folders, a link back up to the root (a loop) and a
// second link to the whole tree. The thread is stopped as the refresh thread is (the exit
// request, a wake-up and a wait).
#include "presets/PresetFolders.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTexts.h"
#include "presets/VarnelPreset.h"
#include <benchmark/benchmark.h>

namespace
{
    constexpr int folders = 100, filesPerFolder = 1000;

    struct BigTree
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tindral-walk-bench");
        std::unique_ptr<ZB::ScopedPresetRoots> roots;
        SequenceState sequence;
        Parameters parameters;
        std::unique_ptr<VarnelPreset> preset;

        BigTree()
        {
            root.deleteRecursively();
            roots = std::make_unique<ZB::ScopedPresetRoots> (root.getChildFile ("factory"), root.getChildFile ("user"));
            preset = std::make_unique<VarnelPreset> (sequence, parameters);

            const auto user = preset->getRootFolder (ZB::Presets::Texts::userLabel);
            for (int f = 0; f < folders; ++f)
            {
                const auto folder = user.getChildFile ("Folder " + juce::String (f));
                folder.createDirectory();
                for (int i = 0; i < filesPerFolder; ++i)
                    folder.getChildFile ("p" + juce::String (i) + ".SVNPreset").create();
            }
            user.createSymbolicLink (user.getChildFile ("Folder 0/loop to the root"), true);
            user.createSymbolicLink (user.getChildFile ("another way in"), true);
        }

        ~BigTree()
        {
            preset.reset();
            roots.reset();
            root.deleteRecursively();
        }
    };

    struct Walker : juce::Thread
    {
        explicit Walker (PresetSelection& s) : juce::Thread ("walk"), selection (s) {}

        void run() override
        {
            selection.rebuild ([this]
            {
                ++questions;
                return threadShouldExit();
            });
        }

        PresetSelection& selection;
        std::atomic<int> questions { 0 };
    };

    void closeWhileWalking (benchmark::State& state)
    {
        static BigTree tree;
        PresetSelection selection (*tree.preset);
        double slowest = 0.0;
        int questions = 0;

        for (auto _ : state)
        {
            Walker walker (selection);
            walker.startThread();
            juce::Thread::sleep ((int) state.range (0));

            const auto start = juce::Time::getMillisecondCounterHiRes();
            walker.signalThreadShouldExit();
            walker.notify();
            walker.waitForThreadToExit (-1);
            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;

            state.SetIterationTime (ms / 1000.0);
            slowest = juce::jmax (slowest, ms);
            questions = walker.questions.load();
        }
        state.counters["slowest close ms"] = slowest;
        state.counters["questions before the close"] = questions;
    }
}

// Closed 10 ms, 0.3 s, 2 s and 10 s after the walk started (listing, then reading files).
BENCHMARK (closeWhileWalking)->Arg (10)->Arg (300)->Arg (2000)->Arg (10000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
