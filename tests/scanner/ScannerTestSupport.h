/*
 * Stands in for a plugin format and a scanner, so that scan tests run without loading a real
 * plugin. The format turns a search path into a list of *.fake files; the scanner looks up each
 * file it is given in a table and writes a description, or none, into the caller's list. Both take
 * the file's modification time from disk, which keeps a scanned entry current until its file
 * changes. A test fills the table and the search path before a scan and can read the log of
 * requests after it.
 */
#pragma once
#include "scanner/Structures/CustomKnownPluginList.h"
#include "support/TestHelpers.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace ScannerTests
{
    /** A format that "finds" every *.fake file and names it after the file. */
    class FakeFormat final : public juce::AudioPluginFormat
    {
    public:
        juce::String getName() const override { return "Fake"; }
        // Adds nothing on purpose: the descriptions come from FakeScanner, which fills the result
        // list without calling this.
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
        bool fileMightContainThisPluginType (const juce::String& f) override { return f.endsWith (".fake"); }
        juce::String getNameOfPluginFromIdentifier (const juce::String& f) override { return f; }
        // As the real formats do: a file that changed since its entry was made needs a new test.
        bool pluginNeedsRescanning (const juce::PluginDescription& d) override
        {
            // The path test comes first, so an identifier that is no absolute path never counts as
            // changed and never reaches juce::File.
            return juce::File::isAbsolutePath (d.fileOrIdentifier)
                   && juce::File (d.fileOrIdentifier).getLastModificationTime() != d.lastFileModTime;
        }
        bool doesPluginStillExist (const juce::PluginDescription& d) override { return juce::File (d.fileOrIdentifier).exists(); }
        bool canScanForPlugins() const override { return true; }
        bool isTrivialToScan() const override { return true; }
        juce::FileSearchPath getDefaultLocationsToSearch() override { return defaultLocations; }
        bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& path, bool recursive, bool) override
        {
            juce::StringArray result;
            for (int i = 0; i < path.getNumPaths(); ++i)
            {
                auto files = path[i].findChildFiles (juce::File::findFiles, recursive, "*.fake");
                // findChildFiles promises no order. Sorting makes it repeatable within one folder,
                // while the folders keep the order of the search path.
                files.sort();
                for (const auto& f : files)
                    result.add (f.getFullPathName());
            }
            return result;
        }

        /** None by default, so a scan of the list window ends at once. */
        juce::FileSearchPath defaultLocations;

    private:
        void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
        {
            // Fails within the call, so a caller gets its answer at once and never an instance.
            callback (nullptr, "fake");
        }
    };

    /** A scanner that answers from a table, in this process, and records what it was asked. */
    class FakeScanner final : public PluginScanner::CustomKnownPluginList::CustomScanner
    {
    public:
        // The fields act separately: ok is only the return value, so a failing answer with a
        // category still adds a description. An empty category adds none, and an empty name falls
        // back to the file name.
        struct Answer { bool ok = true; juce::String category = "Synth"; juce::String name; };

        std::map<juce::String, Answer> answers;
        juce::StringArray asked;
        // Runs after the request is logged and before the table is read, so a callback can still
        // change the answer for this very file.
        std::function<void (const juce::String&)> onRequest;

        bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                 const juce::String& file) override
        {
            asked.add (file);
            if (onRequest != nullptr)
                onRequest (file);

            const auto it = answers.find (file);
            if (it == answers.end())
                return true; // loads, holds nothing

            if (it->second.category.isNotEmpty())
            {
                auto* d = result.add (new juce::PluginDescription());
                d->name = it->second.name.isNotEmpty() ? it->second.name : juce::File (file).getFileNameWithoutExtension();
                d->descriptiveName = d->name;
                d->pluginFormatName = format.getName();
                d->category = it->second.category;
                d->fileOrIdentifier = file;
                d->uniqueId = file.hashCode();
                // The same source that pluginNeedsRescanning compares with; without it a new entry
                // would look out of date at once.
                d->lastFileModTime = juce::File (file).getLastModificationTime();
            }
            return it->second.ok;
        }
    };

    // Leaves lastFileModTime at zero, so FakeFormat reports an entry made here for an existing
    // file as needing a new scan.
    inline juce::PluginDescription makeDescription (const juce::String& name, const juce::String& format,
                                                    const juce::String& file, int uid, const juce::String& category = "Synth")
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = format;
        d.fileOrIdentifier = file;
        d.uniqueId = uid;
        d.category = category;
        return d;
    }

    inline juce::StringArray namesOf (const juce::Array<juce::PluginDescription>& types)
    {
        juce::StringArray names;
        for (const auto& t : types)
            names.add (t.name);
        return names;
    }
}
