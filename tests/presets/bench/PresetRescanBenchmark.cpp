// A full rescan of a preset tree of 5,000 pattern presets in nested folders, as the refresh
// thread runs it.
#include "presets/PresetFolders.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTexts.h"
#include "presets/VarnelPreset.h"
#include <benchmark/benchmark.h>

namespace
{
    // 10 x 10 x 50 gives the 5,000 presets.
    constexpr int topFolders = 10, subFolders = 10, presetsPerFolder = 50;

    // Writes the preset tree on construction and deletes it on destruction. The preset uses
    // sequence and parameters, so they are declared before it.
    struct Library
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("tindral-preset-bench");
        std::unique_ptr<ZB::ScopedPresetRoots> roots;
        SequenceState sequence;
        Parameters parameters;
        std::unique_ptr<VarnelPreset> preset;

        Library()
        {
            // Clears what an interrupted run may have left, which would otherwise add to the count
            // checked at the end.
            root.deleteRecursively();
            roots = std::make_unique<ZB::ScopedPresetRoots> (root.getChildFile ("factory"), root.getChildFile ("user"));
            preset = std::make_unique<VarnelPreset> (sequence, parameters);

            const auto user = preset->getRootFolder (ZB::Presets::Texts::userLabel);
            // Runs on through all three loops, from 0 to 4999, so every preset name is unique.
            int n = 0;
            for (int a = 0; a < topFolders; ++a)
                for (int b = 0; b < subFolders; ++b)
                    for (int p = 0; p < presetsPerFolder; ++p, ++n)
                    {
                        // Every preset a different pattern, as saved by the program.
                        for (int s = 0; s < SequenceState::numSteps; ++s)
                        {
                            // Shapes run from 0 to 8 and shift with n: preset 7 starts 7, 8, 0, 1.
                            sequence.steps[(size_t) s].shapeValue = (n + s) % 9;
                            sequence.steps[(size_t) s].applyShapeDefaults();
                        }
                        sequence.globalSwing = n % 50;
                        const auto name = "Pattern " + juce::String (n);
                        preset->setName (name);
                        preset->saveToFile (user.getChildFile ("Group " + juce::String (a))
                                                .getChildFile ("Set " + juce::String (b))
                                                .getChildFile (name + ".SVNPreset"));
                    }
        }

        ~Library()
        {
            // The preset goes first, then the roots it was created under, and only then the folder
            // on disk.
            preset.reset();
            roots.reset();
            root.deleteRecursively();
        }
    };

    void fullRescanOf5000PatternPresets (benchmark::State& state)
    {
        // Built before the timed loop, so writing the files is not measured.
        Library library;
        PresetSelection selection (*library.preset);

        for (auto _ : state)
        {
            // The callback is the question whether to stop; answering false lets each rescan run
            // to its end.
            selection.rebuild ([] { return false; });
            benchmark::DoNotOptimize (selection.nextId);
        }

        // nextId equals the number of presets listed, so a failed save or an incomplete scan is
        // reported as an error instead of passing as a fast time.
        if (selection.nextId != topFolders * subFolders * presetsPerFolder)
            state.SkipWithError ("not every preset was listed");
        state.counters["presets"] = selection.nextId;
    }
}

// A fixed iteration count keeps the benchmark library from calling the function again to find one,
// which would write all the files anew.
BENCHMARK (fullRescanOf5000PatternPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
