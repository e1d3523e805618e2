/*
 * Chooses the folders to search for plug-ins on Linux and collects the candidate files below them.
 * The format classes pass their searches to these functions, which ask the format itself whether a
 * path may be a plug-in.
 */
#include "ScannerFormats.h"
#include "platform/FolderWalk.h"

namespace PluginScanner
{
    namespace
    {
        // Each level is listed without JUCE's own recursion, so that every subfolder can be
        // checked before it is entered. A path the format accepts is added and not descended into,
        // even if it is a folder.
        void walk (juce::AudioPluginFormat& format, const juce::File& folder, bool recursive,
                   ZB::WalkedFolders& walked, juce::StringArray& found)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            {
                const auto file = entry.getFile();
                if (format.fileMightContainThisPluginType (file.getFullPathName()))
                    found.add (file.getFullPathName());
                else if (recursive && entry.isDirectory() && ! file.hasFileExtension ("vst3") && walked.enter (file))
                    walk (format, file, true, walked, found);
            }
        }
    }

    juce::StringArray findPluginFiles (juce::AudioPluginFormat& format, const juce::FileSearchPath& folders, bool recursive)
    {
        ZB::WalkedFolders walked;
        juce::StringArray found;
        // One record of walked folders serves all the search paths, so overlaps between them are
        // caught as well as links within one.
        for (int i = 0; i < folders.getNumPaths(); ++i)
            if (walked.enterRoot (folders[i]))
                walk (format, folders[i], recursive, walked, found);
        return found;
    }

    juce::FileSearchPath getLinuxSearchFolders (bool vst3)
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const char* suffix = vst3 ? "vst3" : "vst";

        juce::FileSearchPath path;
        path.addIfNotAlreadyThere (home.getChildFile (juce::String (".") + suffix));
        path.addIfNotAlreadyThere (juce::File (juce::String ("/usr/lib/") + suffix));
        path.addIfNotAlreadyThere (juce::File (juce::String ("/usr/local/lib/") + suffix));

        const auto variable = juce::SystemStats::getEnvironmentVariable (vst3 ? "VST3_PATH" : "VST_PATH", {});
        // The entries follow the defaults, and repeats are dropped. With home /home/u,
        // "~/plug:/opt/vst:rel" adds /home/u/plug and /opt/vst, while the relative "rel" is
        // skipped.
        for (const auto& entry : juce::StringArray::fromTokens (variable, ":", {}))
        {
            auto folder = entry.trim();
            if (folder.startsWith ("~/"))
                folder = home.getFullPathName() + folder.substring (1);
            if (juce::File::isAbsolutePath (folder))
                path.addIfNotAlreadyThere (juce::File (folder));
        }

        return path;
    }

    void addScannerFormats (juce::AudioPluginFormatManager& manager)
    {
        // The manager takes ownership of both objects.
        manager.addFormat (new ScannerVSTFormat());
        manager.addFormat (new ScannerVST3Format());
    }
}
