// "Open User Presets Folder" and "Open Sound Preset Folder" hand the folder to the desktop's
// opener (xdg-open). Where there is none, or it fails, the musician is told where the folder
// is; where it opens the folder, nothing else is shown.
#include "SoundBrowserRig.h"
#include "platform/PresetRoots.h"
#include "editor/browsers/VarnPresetSelComp.h"
#include "platform/ChildProcesses.h"

using namespace SoundBrowserTests;

namespace
{
    /** PATH holds only a folder of the test's own for as long as it lives. */
    struct ScopedPath
    {
        explicit ScopedPath (const juce::File& folder) { setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1); }
        ~ScopedPath() { setenv ("PATH", saved.toRawUTF8(), 1); }
        const juce::String saved { getenv ("PATH") };
    };

    /** Runs the action of the menu entry with this text. */
    void runEntry (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().action != nullptr)
                return it.getItem().action();
        ADD_FAILURE() << "no entry " << text;
    }
}

TEST (FolderOpener, aFolderNoProgramOpensIsNamedInAMessage)
{
    // Preset roots of its own: the folders it opens stay out of the other tests' way.
    const auto roots = TestHelpers::makeTempFolder ("opener-roots");
    const ZB::ScopedPresetRoots scopedRoots (roots.getChildFile ("factory"), roots.getChildFile ("user"));
    DialogSpy spy;
    SoundPresetSelComp::dialogs().openFolder = {}; // the desktop's opener
    BrowserRig rig;
    SoundTests::removeKnownPlugins();

    std::vector<PresetBrowserBase::Message> patternMessages;
    VarnPresetSelComp patterns (rig.state);
    patterns.presentMessage = [&] (const PresetBrowserBase::Message& m, std::function<void (int)>) { patternMessages.push_back (m); };
    SoundPresetSelComp sounds (rig.state);
    ASSERT_TRUE (rig.settle());
    patterns.buildActionsMenu();
    sounds.buildActionsMenu();

    struct Browser
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::File()> folder;
        std::function<std::vector<PresetBrowserBase::Message>()> messages;
    };
    const Browser browsers[] = {
        { "pattern presets", [&] { runEntry (patterns.getActionsMenu(), VarnPresetSelComp::openFolderText); },
          [&] { return patterns.getUserFolder(); }, [&] { return patternMessages; } },
        { "sound presets", [&] { runEntry (sounds.getActionsMenu(), SoundBrowserTexts::openFolderAction); },
          [&] { return sounds.getTargetFolder(); },
          [&]
          {
              std::vector<PresetBrowserBase::Message> shown;
              for (auto& m : spy.messages)
                  shown.push_back (m.message);
              return shown;
          } },
    };

    struct Opener
    {
        const char* label;
        const char* script;   // the xdg-open in PATH; none when null
        bool opens;
    };
    const Opener openers[] = {
        { "no opener", nullptr, false },
        { "an opener that fails", "exit 4", false },
        { "an opener that opens it", "exit 0", true },
    };

    auto& children = ZB::ChildProcesses::getInstance();
    for (const auto& browser : browsers)
    {
        for (const auto& opener : openers)
        {
            SCOPED_TRACE (juce::String (browser.name) + ", " + opener.label);
            const auto bin = TestHelpers::makeTempFolder ("bin");
            const auto ran = bin.getChildFile ("ran");
            if (opener.script != nullptr)
            {
                const auto script = bin.getChildFile ("xdg-open");
                ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\necho \"$1\" > '" + ran.getFullPathName() + "'\n" + opener.script + "\n",
                                                     false, false, "\n"));
                ASSERT_TRUE (script.setExecutePermission (true));
            }
            patternMessages.clear();
            spy.messages.clear();
            {
                const ScopedPath path (bin);
                browser.open();
            }

            // The opener has run and ended, and its end has been seen.
            if (opener.script != nullptr)
                ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ran.existsAsFile() && children.reapAndCountRunning() == 0; }, 60000));
            if (! opener.opens)
                ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! browser.messages().empty(); }, 60000));

            const auto messages = browser.messages();
            if (opener.opens)
            {
                EXPECT_TRUE (messages.empty());
                EXPECT_EQ (ran.loadFileAsString().trim(), browser.folder().getFullPathName());
                continue;
            }
            ASSERT_EQ (messages.size(), 1u);
            EXPECT_TRUE (messages[0].text.contains (browser.folder().getFullPathName())) << messages[0].text;
        }
    }
}
