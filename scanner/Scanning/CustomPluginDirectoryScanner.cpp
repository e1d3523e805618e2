/*
 * Tests plug-in candidates one at a time, from the end of the list to its start. The constructor
 * collects the files and moves those named in the blacklist file to the end; each scanNextFile
 * call then claims one and passes it to testWithFormat for the single format or for each of the
 * manager's. The blacklist file doubles as a crash marker: a file is entered before it is loaded
 * and removed after a good or cancelled test, so an entry that remains names a file that failed or
 * brought the process down.
 */
#include "CustomPluginDirectoryScanner.h"
#include "scanner/Log/ScannerLog.h"
#include <unordered_map>

namespace PluginScanner
{
    CustomPluginDirectoryScanner::CustomPluginDirectoryScanner (CustomKnownPluginList& l, juce::AudioPluginFormat& f,
                                                                juce::FileSearchPath directories, bool async,
                                                                juce::AudioPluginFormatManager* manager)
        : list (l), format (f), allowAsync (async), formatManager (manager)
    {
        logLine ("CustomPluginDirectoryScanner::CustomPluginDirectoryScanner()", this);
        // The search below is recursive, so a folder inside another listed one would be searched
        // twice and could yield its files twice.
        directories.removeRedundantPaths();

        juce::StringArray candidates;
        if (formatManager == nullptr)
        {
            candidates = format.searchPathsForPlugins (directories, true, allowAsync);
        }
        else
        {
            // Several formats may claim the same file. It is kept once, and testWithFormat later
            // tries it with each of them.
            for (auto* each : formatManager->getFormats())
                if (each->canScanForPlugins())
                    for (const auto& file : each->searchPathsForPlugins (directories, true, allowAsync))
                        candidates.addIfNotAlreadyThere (file);
        }

        setFilesOrIdentifiersToScan (candidates);
    }

    CustomPluginDirectoryScanner::~CustomPluginDirectoryScanner()
    {
        logLine ("CustomPluginDirectoryScanner::~CustomPluginDirectoryScanner()", this);
        // Runs whenever this object goes, also when files are still left to scan.
        list.scanFinished();
    }

    void CustomPluginDirectoryScanner::setFilesOrIdentifiersToScan (const juce::StringArray& files)
    {
        filesOrIdentifiersToScan = files;

        // Files that were under test when an earlier scan died go to the end, which is taken
        // first, so they are reported as previously crashed before anything else is loaded.
        // They stand in the order of their last line in the file, as if each line in turn had
        // moved its files to the end; one pass, however long the file is.
        std::unordered_map<juce::String, int> lastLine;
        int lineNumber = 0;
        // A later line overwrites the number of an earlier one. With lines A, B, A the numbers are
        // A = 2 and B = 1, so candidates A, B, C end up as C, B, A and A is tested first.
        for (const auto& line : list.readBlacklistFile())
            lastLine[line] = lineNumber++;

        juce::StringArray kept;
        std::vector<std::pair<int, juce::String>> moved;
        for (const auto& file : filesOrIdentifiersToScan)
        {
            if (const auto found = lastLine.find (file); found != lastLine.end())
                moved.emplace_back (found->second, file);
            else
                kept.add (file);
        }
        // Stable, so equal numbers, which only repeated candidates can have, keep their order.
        std::stable_sort (moved.begin(), moved.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : moved)
            kept.add (entry.second);
        filesOrIdentifiersToScan = kept;

        list.applyBlacklistFile();
        // One past the last file, because scanNextFile counts down before it reads.
        nextIndex = filesOrIdentifiersToScan.size();
        updateProgress();
    }

    juce::StringArray CustomPluginDirectoryScanner::getFailedFiles() const
    {
        // Returns a copy made under the lock, so the caller can go through it while a scan adds
        // further failures.
        const juce::ScopedLock sl (failedFilesLock);
        return failedFiles;
    }

    bool CustomPluginDirectoryScanner::scanNextFile (juce::String& name, bool applyScanFilters)
    {
        logLine ("CustomPluginDirectoryScanner::scanNextFile()", this);
        // Counting down and reading are one atomic step, so each call claims a different file.
        // Three files give the indexes 2, 1 and 0; a call after that gets -1 and tests nothing.
        const int index = --nextIndex;

        if (index >= 0)
        {
            const auto file = filesOrIdentifiersToScan[index];
            logLine ("[scanNextFile]: trying to scan: " + file, this);

            if (applyScanFilters && ! list.isNotDefaultBlacklisted (file))
            {
                logLine ("[scanNextFile]: skipping: " + file, this);
                const juce::ScopedLock sl (nameLock != nullptr ? *nameLock : failedFilesLock);
                // Skipped files show as a growing row of dots. A name with a vowel is taken for a
                // plug-in's name and cleared first, and a full row starts afresh.
                if (name.containsAnyOf ("aeoiouAEIOU") || name == "...............")
                    name = {};
                name << ".";
            }
            else
            {
                logLine ("[scanNextFile]: Looks like a supported plugin: " + file, this);
                // Shared by the formats tried for this file, so testWithFormat also sees what an
                // earlier format found.
                juce::OwnedArray<juce::PluginDescription> typesFound;

                if (formatManager != nullptr)
                {
                    for (auto* each : formatManager->getFormats())
                        if (each->canScanForPlugins())
                            testWithFormat (*each, file, name, typesFound, applyScanFilters);
                }
                else
                {
                    testWithFormat (format, file, name, typesFound, applyScanFilters);
                }
            }
        }

        updateProgress();
        // Tells whether files are left, not whether this one passed: the call that tests index 0
        // already returns false.
        return index > 0;
    }

    void CustomPluginDirectoryScanner::testWithFormat (juce::AudioPluginFormat& f, const juce::String& file, juce::String& name,
                                                       juce::OwnedArray<juce::PluginDescription>& typesFound, bool applyScanFilters)
    {
        if (! f.fileMightContainThisPluginType (file))
            return;

        logLine ("[scanNextFile]: pluginFormat: " + f.getName(), this);

        if (file.isEmpty() || list.isListingUpToDate (file, f))
            return;

        {
            // Asked for before the lock is taken, so format code does not run while another thread
            // waits to read the name.
            const auto newName = f.getNameOfPluginFromIdentifier (file);
            const juce::ScopedLock sl (nameLock != nullptr ? *nameLock : failedFilesLock);
            name = newName;
        }

        if (shouldSkipPlugin (name, file))
            return;

        // The file stays in the blacklist file and is not loaded, so one bad plug-in cannot stop
        // every later scan at the same place.
        if (list.blacklistFileContains (file))
        {
            logLine ("[scanNextFile]: plugin previously crashed: ", this);
            return;
        }

        // Must come before the load: if the plug-in ends the process, no code after scanAndAddFile
        // runs, and this entry is the only trace of the culprit.
        list.addToBlacklistFile (file);

        logLine ("[scanNextFile]: actually sending to scan now: ", this);
        const bool reported = list.scanAndAddFile (file, true, typesFound, f, applyScanFilters);

        if (reported)
        {
            logLine ("[scanNextFile]: scan seems successful ", this);
            list.removeFromBlacklistFile (file);

            const juce::ScopedLock sl (failedFilesLock);
            for (const auto& failed : failedFiles)
            {
                if (failed.contains (name))
                {
                    // The String copy keeps the text alive while the array drops the element it
                    // came from. The break is needed because the removal invalidates the loop's
                    // iterators.
                    failedFiles.removeString (juce::String (failed));
                    break;
                }
            }
        }
        else if (! typesFound.isEmpty())
        {
            logLine ("[scanNextFile]: File already exists in list and is not needing rescan, remove from dead-man's-pedal", this);
            list.removeFromBlacklistFile (file);
        }
        else if (CustomKnownPluginList::CustomScanner::shouldExit() && ! list.isBlacklisted (file))
        {
            // The user cancelled while this file was under test: that says nothing about the file.
            logLine ("[scanNextFile]: scan cancelled during the test, not marked as failed: " + file, this);
            // Left in, the entry would make the next scan treat the file as one that had crashed.
            list.removeFromBlacklistFile (file);
        }
        else
        {
            logLine ("[scanNextFile]: no appropraite plugins found, add to failed list", this);
            // The entry in the blacklist file stays, so the next scan will not load this file. A
            // file the list has already blacklisted is not reported a second time as failed.
            if (! list.isBlacklisted (file))
            {
                const juce::ScopedLock sl (failedFilesLock);
                failedFiles.add (file);
            }
        }
    }

    bool CustomPluginDirectoryScanner::shouldSkipPlugin (const juce::String& name, const juce::String& file) const
    {
        auto key = name;
        // Some names are whole paths; these are cut to the file name up to its first dot, so
        // "/usr/lib/vst3/Foo.1.vst3" is compared as "Foo".
        if (name.startsWithChar ('/'))
            key = name.fromLastOccurrenceOf ("/", false, false).upToFirstOccurrenceOf (".", false, false);

        // A name listed from another file is a copy of a plug-in we already have; the file's
        // own entries do not count, or a file that changed since its scan would never be
        // scanned again.
        for (const auto& desc : list.getTypes())
            if (desc.name == key && desc.fileOrIdentifier != file)
                return true;

        // The same filter scanNextFile applies to the path, here applied to the name, and also
        // when applyScanFilters is false.
        return ! list.isNotDefaultBlacklisted (key);
    }

    void CustomPluginDirectoryScanner::updateProgress()
    {
        // With four files nextIndex goes from 4 to 0 and progress from 0 through 0.25 to 1. Calls
        // after the end make nextIndex negative; jmax then holds progress at 1.
        const auto total = filesOrIdentifiersToScan.size();
        // An empty scan is complete from the start.
        const float value = total > 0 ? 1.0f - (float) juce::jmax (0, nextIndex.load()) / (float) total : 1.0f;
        progress = value;
        logLine ("[Scanner Progress]: " + juce::String (value), this);
    }
}
