#include "FolderNode.h"
#include "model/SequenceState.h"
#include "platform/FolderListing.h"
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

        /** False for a folder this walk has entered before, or one that holds its root. */
        bool enter (const juce::File& folder) { return entered.enter (folder); }

        /** Whether an entry of a folder is another's: inside one that is, or a link that
            leads out of the root. Only links are resolved, so a listing pays for them alone. */
        bool isOutside (const ZB::FolderEntry& entry, bool folderOutside) const
        {
            return folderOutside || (entry.isLink && entered.leadsOutside (entry.file));
        }

        const StopFunction& stop;
        juce::uint32 lastAsked = juce::Time::getMillisecondCounter();
        bool stopped = false;
        ZB::WalkedFolders entered;
    };

    namespace
    {
        /** The text in upper case, character by character as the framework's comparisons
            ignoring case see it, so that comparing two such texts gives their order. */
        std::u32string upperCase (const juce::String& text)
        {
            std::u32string upper;
            upper.reserve ((size_t) text.length());
            for (auto p = text.getCharPointer(); ! p.isEmpty();)
                upper.push_back ((char32_t) juce::CharacterFunctions::toUpperCase (p.getAndAdvance()));
            return upper;
        }

        /** A child's place among its siblings, worked out once: a folder of thousands is
            sorted in n log n comparisons, each of which would otherwise make it again.
            A name that ends in a time signature of the selector ("Short Strings (10-8)")
            sorts by the name before it, then by the signature's place in the selector;
            any other name by itself, ignoring case; names that differ only in case by
            their characters. */
        struct SortKey
        {
            std::u32string stem;
            int signature = -1;
            /** With a signature only; without one the stem is the whole name. */
            std::u32string name;
            juce::String exactName;

            explicit SortKey (const juce::String& fileName) : exactName (fileName)
            {
                const int open = fileName.lastIndexOfChar ('(');
                if (open >= 0 && fileName.endsWithChar (')'))
                {
                    const auto text = fileName.substring (open + 1, fileName.length() - 1).replaceCharacter ('-', '/');
                    signature = SequenceState::getTimeSignatureNames().indexOf (text);
                }
                if (signature < 0)
                {
                    stem = upperCase (fileName);
                    return;
                }
                stem = upperCase (fileName.substring (0, open));
                name = upperCase (fileName);
            }

            // The selector's order (4/4, 3/4, ... 15/8), which as text would put 10/8 before
            // 3/4. Siblings share their folder's path, so their names decide their full paths'
            // order, ignoring case and then exactly.
            bool operator< (const SortKey& other) const
            {
                if (const auto c = stem.compare (other.stem); c != 0)
                    return c < 0;
                if (signature != other.signature)
                    return signature < other.signature;
                // Equal stems without signatures are equal names.
                if (const auto c = name.compare (other.name); c != 0)
                    return c < 0;
                return exactName.compare (other.exactName) < 0;
            }
        };

        void sortInPathOrder (std::vector<FolderNode>& nodes)
        {
            std::vector<std::pair<SortKey, size_t>> keys;
            keys.reserve (nodes.size());
            for (size_t i = 0; i < nodes.size(); ++i)
                keys.emplace_back (SortKey (nodes[i].folder.getFileName()), i);
            std::sort (keys.begin(), keys.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

            std::vector<FolderNode> sorted;
            sorted.reserve (nodes.size());
            for (auto& [key, index] : keys)
                sorted.push_back (std::move (nodes[index]));
            nodes = std::move (sorted);
        }
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w, const StopFunction& stop)
        : folder (f), wildcard (w)
    {
        rescan (stop);
    }

    FolderNode::FolderNode (const juce::File& f, const juce::String& w, bool o, Walk& walk)
        : folder (f), wildcard (w), outside (o)
    {
        rescan (walk);
    }

    void FolderNode::rescan (const StopFunction& stop)
    {
        children.clear();
        Walk walk (stop);
        isFolder = folder.getFullPathName().isNotEmpty() && folder.isDirectory();
        if (isFolder && walk.entered.enterRoot (folder))
            rescan (walk);
    }

    void FolderNode::rescan (Walk& walk)
    {
        children.clear();
        isFolder = true;
        identity = ZB::identityOf (folder);

        std::vector<std::pair<juce::File, bool>> subFolders;
        ZB::listFolder (folder, [&] (const ZB::FolderEntry& entry)
        {
            if (walk.shouldStop())
                return false;
            if (entry.isFolder)
                subFolders.emplace_back (entry.file, walk.isOutside (entry, outside));
            else if (entry.name.matchesWildcard (wildcard, false))
            {
                FolderNode leaf;
                leaf.folder = entry.file;
                leaf.wildcard = wildcard;
                leaf.outside = walk.isOutside (entry, outside);
                children.push_back (std::move (leaf));
            }
            return true;
        });

        // A folder reached again through a link is left out. This level's folders are all
        // claimed before any is entered, in path order, so that the folder nearest the root
        // keeps its place whatever links lie below.
        std::sort (subFolders.begin(), subFolders.end());
        subFolders.erase (std::remove_if (subFolders.begin(), subFolders.end(),
                                          [&walk] (const auto& sub) { return ! walk.enter (sub.first); }),
                          subFolders.end());
        for (const auto& [sub, subOutside] : subFolders)
        {
            if (walk.shouldStop())
                break;
            children.push_back (FolderNode (sub, wildcard, subOutside, walk));
        }

        sortInPathOrder (children);
    }
}
