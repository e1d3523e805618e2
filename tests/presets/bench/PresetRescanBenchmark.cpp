// A full rescan of a preset tree of 5,000 pattern presets in nested folders, as the refresh
// thread runs it (without its pause per folder entry).
#include "presets/PresetSelection.h"
#include "presets/PresetFolders.h"
#include "presets/PresetTexts.h"
#include <benchmark/benchmark.h>

namespace
{
    constexpr int topFolders = 10, subFolders = 10, presetsPerFolder = 50;

    /** A pattern-preset body as a saved pattern holds it: four parameters and sixteen steps. */
    std::unique_ptr<juce::XmlElement> makePatternPreset (const juce::String& name, int seed)
    {
        auto root = std::make_unique<juce::XmlElement> ("Tree");
        auto* info = root->createNewChildElement ("Info");
        info->setAttribute (ZB::Presets::Texts::nameKey, name);
        info->setAttribute (ZB::Presets::Texts::categoryKey, "Synth");
        info->setAttribute (ZB::Presets::Texts::idBKey, ZB::Presets::Texts::idB);
        info->setAttribute (ZB::Presets::Texts::versionKey, ZB::Presets::Texts::formatVersion);
        info->setAttribute (ZB::Presets::Texts::idAKey, ZB::Presets::Texts::idA);
        info->setAttribute (ZB::Presets::Texts::readOnlyKey, "0");
        root->setAttribute ("Arp", "0");
        root->setAttribute ("TempoMultiplier", 1);
        root->setAttribute ("GlobalTranspose", 0);
        root->setAttribute ("GlobalVelocity", 75);

        auto* sequence = root->createNewChildElement ("sequenceState");
        for (auto key : { "noOfBarsIdx", "timeSigIdx", "globalGate", "globalSwing", "dynamics" })
            sequence->setAttribute (key, seed % 7);
        sequence->setAttribute ("randomiserType", "Synth");
        auto* steps = sequence->createNewChildElement ("stepVec");
        for (int s = 0; s < 16; ++s)
        {
            auto* step = steps->createNewChildElement ("stepSettings");
            step->setAttribute ("shapeValue", (seed + s) % 9);
            step->setAttribute ("delay", 0);
            step->setAttribute ("isRandom", "0");
            for (auto [list, count] : { std::pair { "velocityVec", 8 }, { "lengthVec", 8 }, { "gateVec", 9 }, { "tieVec", 7 } })
            {
                auto* values = step->createNewChildElement (list);
                for (int i = 0; i < count; ++i)
                    values->createNewChildElement ("value")->setAttribute ("value", 60 + (seed + i) % 60);
            }
        }
        return root;
    }

    class PatternKind : public ZB::Presets::Base
    {
    public:
        PatternKind() { setFolders (getRootFolders(), getFileExtension()); }
        juce::String getFileExtension() const override { return "SVNPreset"; }
    };

    struct Library
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("tindral-preset-bench");
        std::unique_ptr<ZB::ScopedPresetRoots> roots;

        Library()
        {
            root.deleteRecursively();
            roots = std::make_unique<ZB::ScopedPresetRoots> (root.getChildFile ("factory"), root.getChildFile ("user"));
            const auto user = ZB::getUserPresetsFolder();
            int n = 0;
            for (int a = 0; a < topFolders; ++a)
                for (int b = 0; b < subFolders; ++b)
                    for (int p = 0; p < presetsPerFolder; ++p, ++n)
                    {
                        const auto name = "Pattern " + juce::String (n);
                        const auto file = user.getChildFile ("Group " + juce::String (a))
                                              .getChildFile ("Set " + juce::String (b))
                                              .getChildFile (name + ".SVNPreset");
                        file.getParentDirectory().createDirectory();
                        makePatternPreset (name, n)->writeTo (file);
                    }
        }

        ~Library()
        {
            roots.reset();
            root.deleteRecursively();
        }
    };

    void fullRescanOf5000PatternPresets (benchmark::State& state)
    {
        Library library;
        PatternKind preset;
        PresetSelection selection (preset);

        for (auto _ : state)
        {
            selection.rebuild ([] { return false; });
            benchmark::DoNotOptimize (selection.nextId);
        }

        if (selection.nextId != topFolders * subFolders * presetsPerFolder)
            state.SkipWithError ("not every preset was listed");
        state.counters["presets"] = selection.nextId;
    }
}

BENCHMARK (fullRescanOf5000PatternPresets)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
