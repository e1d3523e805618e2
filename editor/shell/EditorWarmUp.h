#pragma once

/** Work the first editor of a process would otherwise do before it can show a frame. */
namespace EditorWarmUp
{
    /** Once while the framework lives, posts to the message thread the making of the
        framework's desktop and of the embedded fonts with their common glyphs. Making the
        first typeface has the framework scan every system font folder, which takes a good
        part of a second on a desktop with a few hundred fonts, and making the desktop waits
        for a child process; done after the plug-in is created, it is over long before anyone
        opens the editor. Costs little memory: no picture is decoded. Then starts the watch of
        the framework's X event queue (platform/XEventQueueWatch.h). */
    void schedule();
}
