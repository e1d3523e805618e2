#pragma once
#include "../editor/EditorTestRig.h"
#include "../sound/SoundTestSupport.h"
#include "base/events/SharedTimer.h"
#include "editor/browsers/ScanQuestionMemory.h"
#include "editor/browsers/SoundPresetSelComp.h"
#include "presets/PresetTexts.h"
#include "presets/SoundPresetSelection.h"
#include "sound/HostManager.h"
#include <cstdlib>

namespace SoundBrowserTests
{
    /** Sets an environment variable for a while and puts back what it was. */
    struct ScopedEnvironment
    {
        ScopedEnvironment (const char* n, const juce::String& value) : name (n)
        {
            if (auto* old = std::getenv (name))
                previous = juce::String (old);
            setenv (name, value.toRawUTF8(), 1);
        }
        ~ScopedEnvironment()
        {
            if (previous.isNotEmpty())
                setenv (name, previous.toRawUTF8(), 1);
            else
                unsetenv (name);
        }
        const char* name;
        juce::String previous;
    };

    /** What the browser asked of the user and the desktop; answers are given by the test. */
    struct DialogSpy
    {
        struct Shown
        {
            SoundPresetSelComp::Dialogs::Message message;
            std::function<void (int)> answer;
        };
        std::vector<Shown> messages;
        std::vector<PresetBrowserBase::FileRequest> fileRequests;
        std::function<void (const juce::File&)> pendingFile;
        juce::File nextFile;
        std::vector<juce::File> openedFolders;

        DialogSpy()
        {
            // Each test starts from a user who has not answered the scan question.
            ScanQuestionMemory::forget();
            auto& d = SoundPresetSelComp::dialogs();
            d.showMessage = [this] (const SoundPresetSelComp::Dialogs::Message& m, std::function<void (int)> answer)
            {
                messages.push_back ({ m, std::move (answer) });
            };
            d.chooseFile = [this] (const PresetBrowserBase::FileRequest& request, std::function<void (const juce::File&)> onChosen)
            {
                fileRequests.push_back (request);
                pendingFile = std::move (onChosen);
            };
            d.openFolder = [this] (const juce::File& f, std::function<void (bool)> done)
            {
                openedFolders.push_back (f);
                done (true);
            };
        }

        ~DialogSpy()
        {
            SoundPresetSelComp::dialogs() = {};
            ScanQuestionMemory::forget();
        }

        /** Gives the file chooser that is waiting this answer (an empty path cancels). */
        void chooseFile (const juce::File& file)
        {
            auto callback = std::exchange (pendingFile, nullptr);
            ASSERT_TRUE (callback != nullptr);
            callback (file);
        }

        int countTitled (const juce::String& title) const
        {
            int n = 0;
            for (auto& m : messages)
                n += m.message.title == title ? 1 : 0;
            return n;
        }
    };

    /** A processor with a stand-in for the hosted plug-in's window (the window's own code
        belongs to the host manager's window seam). */
    struct BrowserRig : EditorRig
    {
        HostManager& host = processor.hostManager;
        int windowsMade = 0, windowsAlive = 0;

        struct StandInWindow : juce::Component
        {
            explicit StandInWindow (int& alive) : count (alive) { ++count; }
            ~StandInWindow() override { --count; }
            int& count;
        };

        explicit BrowserRig (bool standInWindow = true)
        {
            host.alertPresenter = [] (HostManager::Alert) {};
            if (standInWindow)
                host.windowFactory = [this] (HostManager::WindowArgs) -> std::unique_ptr<juce::Component>
                {
                    ++windowsMade;
                    return std::make_unique<StandInWindow> (windowsAlive);
                };
        }

        ~BrowserRig() { host.closePluginWindow (true); }

        SoundPresetSelection& shown() { return *model.soundSelections[model.soundSelectionActive.load() ? 0 : 1]; }
        SoundPreset& preset() { return *model.soundPreset; }
        juce::AudioPluginInstance* instance() { return processor.forwarder.getPluginUnlocked(); }

        /** Ticks the shared timer (the list poll, the watchers) until the browser's refresh has ended. */
        bool settle (int timeoutMs = 20000)
        {
            return TestHelpers::runMessageLoopUntil ([this]
            {
                TestHelpers::tickSharedTimer();
                return model.soundRefreshState.load() == presetRefreshIdle;
            }, timeoutMs);
        }

        /** A sound preset of the plug-in in its bank's user folder; the source goes back to the sampler. */
        juce::File writePluginPreset (const juce::PluginDescription& plugin, const juce::String& name)
        {
            host.setPluginDescription (plugin);
            host.setHostType (HostManager::hostPlugin);
            const auto folder = preset().getRootFolder (ZB::Presets::Texts::userLabel).getChildFile (getBankFolderName (plugin));
            folder.createDirectory();
            const auto file = folder.getChildFile (name + "." + SoundPreset::fileExtension);
            preset().saveAs (file);
            host.setHostType (HostManager::hostSampler);
            preset().setName ("Sampler");
            preset().setCurrentFile ({});
            return file;
        }
    };

    /** What most browser tests start from: the tone fixture's description (empty when the
        fixture was not built), the dialog spy, and a rig whose scanner list holds the fixture.
        Tests name the three (`auto& rig = fixture.rig;`): a structured binding could not be
        captured by their lambdas with the clang this project also builds with. */
    struct ToneBrowserRig
    {
        std::optional<juce::PluginDescription> tone = SoundTests::toneFixtureDescription();
        DialogSpy spy;
        BrowserRig rig;

        ToneBrowserRig()
        {
            if (tone.has_value())
                SoundTests::writeKnownPlugins ({ *tone });
        }
    };

    /** The id of the first entry with this text below the menu (depth first). */
    inline int findItemId (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu == nullptr)
                return it.getItem().itemID;
        return 0;
    }

    inline bool menuHasEntry (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return true;
        return false;
    }

    /** Child processes of this test program, ended (zombies) or not, whose command name
        (as the kernel shortens it) begins with one of the names; all children without names.
        Libraries may start helpers of their own (a session-bus launcher): the tests ask only
        about the programs they start. */
    inline juce::StringArray childProcessesOfThisProgram (bool zombiesOnly,
                                                          const juce::StringArray& names = { "Tindral - Plugi", "true", "false", "xdg-open" })
    {
        juce::StringArray found;
        const auto self = juce::String (getpid());
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
            if (fields.size() < 2 || fields[1] != self)
                continue;
            if (zombiesOnly && fields[0] != "Z")
                continue;
            const auto command = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
            bool named = names.isEmpty();
            for (auto& name : names)
                named = named || command.startsWith (name);
            if (! named)
                continue;
            found.add (entry.getFile().getFileName() + " " + stat.upToFirstOccurrenceOf (")", true, false));
        }
        return found;
    }
}
