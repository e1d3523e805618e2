// A large user library as the pattern browser's refresh thread lists it: 100 folders of
// 1,000 small pattern presets under the user folder and a factory set of 140 presets. Each
// iteration requests a refresh from a browser that has shown nothing yet and measures, on
// the message thread, when the factory presets are shown (usable) and when the full
// listing is.
#include "presets/PresetFolders.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTexts.h"
#include "presets/VarnelPreset.h"
#include <benchmark/benchmark.h>
#include <cstdio>

namespace
{
    constexpr int userFolders = 100, presetsPerUserFolder = 1000;
    constexpr int factoryFolders = 7, presetsPerFactoryFolder = 20;

    /** One preset file: the header the program accepts, named like its file, and a body as
        small as a preset may be (the listing reads only the header). */
    void writeSmallPreset (const juce::File& folder, const juce::String& name)
    {
        namespace Texts = ZB::Presets::Texts;
        const auto text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + Texts::rootType + "><"
                        + Texts::headerChild + " " + Texts::nameKey + "=\"" + name + "\" " + Texts::categoryKey + "=\"User\" "
                        + Texts::idBKey + "=\"" + Texts::idB + "\" " + Texts::versionKey + "=\"" + Texts::formatVersion + "\" "
                        + Texts::idAKey + "=\"" + Texts::idA + "\" " + Texts::readOnlyKey + "=\"0\"/></" + Texts::rootType + ">\r\n";
        const auto path = folder.getChildFile (name + "." + VarnelPreset::extension).getFullPathName();
        if (auto* out = std::fopen (path.toRawUTF8(), "wb"))
        {
            std::fwrite (text.toRawUTF8(), 1, text.getNumBytesAsUTF8(), out);
            std::fclose (out);
        }
    }

    struct Library
    {
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tindral-listing-bench");
        std::unique_ptr<ZB::ScopedPresetRoots> roots;
        SequenceState sequence;
        Parameters parameters;
        std::unique_ptr<VarnelPreset> preset;

        Library()
        {
            root.deleteRecursively();
            roots = std::make_unique<ZB::ScopedPresetRoots> (root.getChildFile ("factory"), root.getChildFile ("user"));
            preset = std::make_unique<VarnelPreset> (sequence, parameters);

            const auto factory = preset->getRootFolder (ZB::Presets::Texts::factoryLabel);
            for (int f = 0; f < factoryFolders; ++f)
            {
                const auto folder = factory.getChildFile ("Category " + juce::String (f));
                folder.createDirectory();
                for (int i = 0; i < presetsPerFactoryFolder; ++i)
                    writeSmallPreset (folder, "F" + juce::String (f) + "-" + juce::String (i));
            }

            const auto user = preset->getRootFolder (ZB::Presets::Texts::userLabel);
            for (int f = 0; f < userFolders; ++f)
            {
                const auto folder = user.getChildFile ("Folder " + juce::String (f));
                folder.createDirectory();
                for (int i = 0; i < presetsPerUserFolder; ++i)
                    writeSmallPreset (folder, "U" + juce::String (f) + "-" + juce::String (i));
            }
        }

        ~Library()
        {
            preset.reset();
            roots.reset();
            root.deleteRecursively();
        }
    };

    void listUserFolderOf100000Presets (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        static Library library;
        double factoryUsableMs = 0.0, fullListingMs = 0.0;
        int listed = 0;

        for (auto _ : state)
        {
            // Two selections that have shown nothing yet, as after the program starts.
            PresetSelection first (*library.preset), second (*library.preset);
            std::atomic<int> refreshState { 0 };
            std::atomic<bool> firstShown { false };
            int swaps = 0;
            double start = 0.0;
            auto hooks = makeSelectionHooks (first, second);
            hooks.onSwapped = [&]
            {
                const auto now = juce::Time::getMillisecondCounterHiRes();
                if (swaps++ == 0)
                    factoryUsableMs = now - start;
                fullListingMs = now - start;
            };
            PresetRefresher refresher ("rPresetBackgroundRefresh", refreshState, firstShown, hooks);

            start = juce::Time::getMillisecondCounterHiRes();
            refresher.requestRefresh();
            while (refreshState.load() != presetRefreshIdle)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            listed = (firstShown ? first : second).nextId;
            state.SetIterationTime (fullListingMs / 1000.0);
        }

        if (listed != userFolders * presetsPerUserFolder + factoryFolders * presetsPerFactoryFolder)
            state.SkipWithError ("not every preset was listed");
        state.counters["presets"] = listed;
        state.counters["factory usable ms"] = factoryUsableMs;
        state.counters["full listing ms"] = fullListingMs;
    }
}

BENCHMARK (listUserFolderOf100000Presets)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_MAIN();
