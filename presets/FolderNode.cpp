#include "FolderNode.h"
#include "model/SequenceState.h"
#include "platform/FolderWalk.h"
#include <algorithm>

namespace ZB::Presets
{
    /** What one walk shares: the real folders entered so far and the stop check. */
    struct FolderNode::Walk
    {
        explicit Walk (const StopFunction& s) : stop (s) {}

        /** Looked at every entry; the stop function itself is asked when a millisecond has
            passed since it last was, so a quick listing does not pay its pause per entry. */
        bool shouldStop()
        {
            if (stopped || ! stop)
                return stopped;
            const auto now = juce::Time::getMillisecondCounter();
            if (now == lastAsked)
                return false;
            lastAsked = now;
            stopped = stop();
            return stopped;
        }

        /** False for a folder this walk has entered before. */
        bool enter (const juce::File& folder) { return entered.enter (folder); }

        const StopFunction& stop;
        juce::uint32 lastAsked = juce::Time::getMillisecondCounter();
        bool stopped = false;
        ZB::WalkedFolders entered;
    };

    namespace
    {
        /** A name that ends in a time signature of the selector ("Short Strings (10-8)")
            sorts by the name before it, then by the signature's place in the selector;
            any other name by itself. */
        struct SortKey
        {
            juce::String stem;
            int signature = -1;

            explicit SortKey (const juce::String& name) : stem (name)
            {
                const int open = name.lastIndexOfChar ('(');
                if (open < 0 || ! name.endsWithChar (')'))
                    return;
                const auto text = name.substring (open + 1, name.length() - 1).replaceCharacter ('-', '/');
                signature = SequenceState::getTimeSignatureNames().indexOf (text);
                if (signature >= 0)
                    stem = name.substring (0, open);
            }
        };

        bool pathOrder (const FolderNode& a, const FolderNode& b)
        {
            // The selector's order (4/4, 3/4, ... 15/8), which as text would put 10/8 before
            // 3/4; the children of one folder are siblings, so their names decide.
            const SortKey ka (a.folder.getFileName()), kb (b.folder.getFileName());
            if (const auto c = ka.stem.compareIgnoreCase (kb.stem); c != 0)
                return c < 0;
            if (ka.signature != kb.signature)
                return ka.signature < kb.signature;

            const auto& pa = a.folder.getFullPathName();
            const auto& pb = b.folder.getFullPathName();
            if (const auto c = pa.compareIgnoreCase (pb); c != 0)
                return c < 0;
            return pa.compare (pb) < 0;
        }
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w, const StopFunction& stop)
        : folder (f), wildcard (w)
    {
        rescan (stop);
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w, Walk& walk)
        : folder (f), wildcard (w)
    {
        rescan (walk);
    }

    void FolderNode::rescan (const StopFunction& stop)
    {
        children.clear();
        Walk walk (stop);
        if (folder.getFullPathName().isNotEmpty() && folder.isDirectory() && walk.enter (folder))
            rescan (walk);
    }

    void FolderNode::rescan (Walk& walk)
    {
        children.clear();

        std::vector<juce::File> subFolders;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (walk.shouldStop())
                break;
            const auto& file = entry.getFile();
            if (entry.isDirectory())
                subFolders.push_back (file);
            else if (file.getFileName().matchesWildcard (wildcard, false))
            {
                FolderNode leaf;
                leaf.folder = file;
                leaf.wildcard = wildcard;
                children.push_back (std::move (leaf));
            }
        }

        // A folder reached again through a link is left out. This level's folders are all
        // claimed before any is entered, in path order, so that the folder nearest the root
        // keeps its place whatever links lie below.
        std::sort (subFolders.begin(), subFolders.end());
        subFolders.erase (std::remove_if (subFolders.begin(), subFolders.end(),
                                          [&walk] (const juce::File& sub) { return ! walk.enter (sub); }),
                          subFolders.end());
        for (const auto& sub : subFolders)
        {
            if (walk.shouldStop())
                break;
            children.push_back (FolderNode (sub, wildcard, walk));
        }

        std::sort (children.begin(), children.end(), pathOrder);
    }
}
