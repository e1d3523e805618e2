#pragma once
#include <juce_core/juce_core.h>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

/** Symbolic links that make a folder tree endless for a walk that follows links: two links
    back into a folder (`ln -s . a; ln -s . b`) give it paths a/b/a/... that double at every
    level, and a link to a sibling folder shows that folder's files a second time. */
namespace LinkLoops
{
    /** The links a test made, to be removed when a walk has to be stopped. */
    using Links = std::vector<juce::File>;

    /** A link at `link` to `target` (a relative target stays relative); false when it cannot be made. */
    inline bool link (const juce::String& target, const juce::File& link, Links& made)
    {
        link.getParentDirectory().createDirectory();
        if (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) != 0)
            return false;
        made.push_back (link);
        return true;
    }

    /** `ln -s . a; ln -s . b` inside the folder. */
    inline bool loopBack (const juce::File& folder, Links& made)
    {
        return link (".", folder.getChildFile ("a"), made) && link (".", folder.getChildFile ("b"), made);
    }

    /** Each entry of the folder (hidden ones included, links not followed below it) as
        "name: bytes", sorted: what another project keeps there, to be found unchanged. */
    inline juce::StringArray contentsOf (const juce::File& folder)
    {
        juce::StringArray entries;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            entries.add (f.getFileName() + ": " + (f.isDirectory() ? juce::String ("<folder>") : f.loadFileAsString()));
        entries.sort (false);
        return entries;
    }

    /** Removes the links (those still there). */
    inline void remove (const Links& links)
    {
        for (const auto& l : links)
            ::unlink (l.getFullPathName().toRawUTF8());
    }

    /** Runs the walk on this thread (a walk of the message thread cannot move) and tells
        whether it returned by itself. The bound only keeps a walk that loops from hanging
        the test program: once it has passed, a watchdog removes the links, so that the walk
        runs out of folders and returns, and the answer is false. */
    inline bool walkReturns (const Links& links, const std::function<void()>& walk)
    {
        std::promise<void> finished;
        auto done = finished.get_future().share();
        bool stopped = false;
        std::thread watchdog ([&links, done, &stopped]
        {
            if (done.wait_for (std::chrono::seconds (30)) == std::future_status::ready)
                return;
            stopped = true;
            remove (links);
        });

        walk();
        finished.set_value();
        watchdog.join();
        return ! stopped;
    }
}
