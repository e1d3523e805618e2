// A large user library as the pattern browser's refresh thread lists it: 20 folders of
// 1,000 pattern presets of real size under the user folder (each a copy of one factory
// preset's body under its own name, about 23 KB) beside the generated factory set. Each
// iteration requests a refresh from a browser that has shown nothing yet and measures, on
// the message thread, when the factory presets are shown (usable) and when the full
// listing is. A second benchmark reads the same files as plainly as a listing could: each
// file's name and its first 512 bytes; the listing's "x plain read" counter sets the two
// side by side from one run, each the best of its iterations.
#include "presets/PresetFolders.h"
#include "presets/PresetRefresher.h"
#include "presets/PresetSelection.h"
#include "presets/PresetTexts.h"
#include "presets/VarnelPreset.h"
#include "tools/factory-content/FactoryContent.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace
{
    constexpr int userFolders = 20, presetsPerUserFolder = 1000;

    namespace Texts = ZB::Presets::Texts;

    /** A factory preset's whole text with its header made a user's: not read-only, and a
        mark where each copy's name goes. */
    juce::String userCopyTemplate (const juce::File& factoryPreset, const juce::String& nameMark)
    {
        auto xml = juce::XmlDocument::parse (factoryPreset);
        if (xml == nullptr || xml->getChildByName (Texts::headerChild) == nullptr)
            return {};
        auto* info = xml->getChildByName (Texts::headerChild);
        info->setAttribute (Texts::nameKey, nameMark);
        info->setAttribute (Texts::readOnlyKey, "0");
        return xml->toString();
    }

    /** The text before the mark, the name, the text after it. */
    void writeCopy (const juce::File& file, const std::string& before, const juce::String& name, const std::string& after)
    {
        if (auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (before.data(), 1, before.size(), out);
            std::fwrite (name.toRawUTF8(), 1, name.getNumBytesAsUTF8(), out);
            std::fwrite (after.data(), 1, after.size(), out);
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
        int factoryPresets = 0;
        juce::int64 bodyBytes = 0;

        Library()
        {
            root.deleteRecursively();
            const auto factoryRoot = root.getChildFile ("factory");
            factoryPresets = FactoryContent::writePatternPresets (factoryRoot).written;
            roots = std::make_unique<ZB::ScopedPresetRoots> (factoryRoot, root.getChildFile ("user"));
            preset = std::make_unique<VarnelPreset> (sequence, parameters);

            auto factoryFiles = preset->getRootFolder (Texts::factoryLabel)
                                    .findChildFiles (juce::File::findFiles, true, "*." + juce::String (VarnelPreset::extension));
            factoryFiles.sort();
            if (factoryFiles.isEmpty())
                return;

            const juce::String nameMark ("@NAME@");
            const auto text = userCopyTemplate (factoryFiles.getFirst(), nameMark);
            const auto before = text.upToFirstOccurrenceOf (nameMark, false, false).toStdString();
            const auto after = text.fromFirstOccurrenceOf (nameMark, false, false).toStdString();
            bodyBytes = (juce::int64) (before.size() + after.size());

            const auto user = preset->getRootFolder (Texts::userLabel);
            for (int f = 0; f < userFolders; ++f)
            {
                const auto folder = user.getChildFile ("Folder " + juce::String (f));
                folder.createDirectory();
                for (int i = 0; i < presetsPerUserFolder; ++i)
                {
                    const auto name = "U" + juce::String (f) + "-" + juce::String (i);
                    writeCopy (folder.getChildFile (name + "." + VarnelPreset::extension), before, name, after);
                }
            }
        }

        ~Library()
        {
            preset.reset();
            roots.reset();
            root.deleteRecursively();
        }

        int expectedPresets() const { return userFolders * presetsPerUserFolder + factoryPresets; }

        /** Each preset file's name and first 512 bytes, walking both roots; the files read. */
        int readNamesAndFirstBytes() const
        {
            int files = 0;
            char buffer[512];
            const auto extension = "." + juce::String (VarnelPreset::extension);
            for (auto* label : { Texts::factoryLabel, Texts::userLabel })
            {
                std::error_code error;
                const auto folder = preset->getRootFolder (label).getFullPathName().toStdString();
                for (std::filesystem::recursive_directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
                {
                    const auto name = it->path().filename().string();
                    if (! it->is_regular_file() || ! juce::String (name).endsWith (extension))
                        continue;
                    const int fd = ::open (it->path().c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd < 0)
                        continue;
                    if (::read (fd, buffer, sizeof (buffer)) > 0)
                        ++files;
                    ::close (fd);
                }
            }
            return files;
        }
    };

    Library& library()
    {
        static juce::ScopedJuceInitialiser_GUI gui;
        static Library instance;
        return instance;
    }

    double plainReadMs (const Library& lib, int& files)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        files = lib.readNamesAndFirstBytes();
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    void plainReadOfNamesAndFirst512Bytes (benchmark::State& state)
    {
        auto& lib = library();
        int files = 0;
        double ms = 0.0;
        for (auto _ : state)
        {
            ms = plainReadMs (lib, files);
            state.SetIterationTime (ms / 1000.0);
        }

        if (files != lib.expectedPresets())
            state.SkipWithError ("not every preset file was read");
        state.counters["presets"] = files;
        state.counters["presets per s"] = files / (ms / 1000.0);
        state.counters["preset bytes"] = (double) lib.bodyBytes;
    }

    void listUserFoldersOf20000RealPresets (benchmark::State& state)
    {
        auto& lib = library();
        double factoryUsableMs = 0.0, fullListingMs = 0.0, plainMs = 0.0;
        // The figures are each run's best: a busy machine slows single runs of either part.
        double bestFactoryUsableMs = 1.0e12, bestListingMs = 1.0e12, bestPlainMs = 1.0e12;
        int listed = 0;

        for (auto _ : state)
        {
            // The same files read plainly just before, page cache as warm for both.
            int plainFiles = 0;
            plainMs = plainReadMs (lib, plainFiles);
            bestPlainMs = juce::jmin (bestPlainMs, plainMs);

            // Two selections that have shown nothing yet, as after the program starts.
            PresetSelection first (*lib.preset), second (*lib.preset);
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
            bestFactoryUsableMs = juce::jmin (bestFactoryUsableMs, factoryUsableMs);
            bestListingMs = juce::jmin (bestListingMs, fullListingMs);
            state.SetIterationTime (fullListingMs / 1000.0);
        }

        if (listed != lib.expectedPresets())
            state.SkipWithError ("not every preset was listed");
        state.counters["presets"] = listed;
        state.counters["presets per s"] = listed / (bestListingMs / 1000.0);
        state.counters["factory usable ms"] = bestFactoryUsableMs;
        state.counters["full listing ms"] = bestListingMs;
        state.counters["plain read ms"] = bestPlainMs;
        state.counters["x plain read"] = bestListingMs / bestPlainMs;
    }
}

BENCHMARK (plainReadOfNamesAndFirst512Bytes)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (listUserFoldersOf20000RealPresets)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
