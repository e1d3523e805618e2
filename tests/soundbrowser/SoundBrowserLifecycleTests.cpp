// The browser's refresh thread, its questions and notices, and its end.
#include "SoundBrowserRig.h"
#include "editor/browsers/ScanQuestionMemory.h"
#include "platform/ChildProcesses.h"
#include "platform/ScannerLocation.h"

using namespace SoundBrowserTests;

namespace
{
    /** Many entries in the plug-in's bank while it lives, so that a scan is still running when the test looks. */
    struct FilledBank
    {
        FilledBank (BrowserRig& rig, const juce::PluginDescription& plugin, int files)
            : folder (rig.preset().getRootFolder (ZB::Presets::Texts::userLabel).getChildFile (getBankFolderName (plugin))
                          .getChildFile ("Filler"))
        {
            folder.createDirectory();
            for (int i = 0; i < files; ++i)
                folder.getChildFile ("Filler " + juce::String (i) + ".TindralSound").replaceWithText ("<Tree/>");
        }
        ~FilledBank() { folder.deleteRecursively(); }
        juce::File folder;
    };

    /** Puts the browser on the screen, as an editor a host shows does, and lets a tick pass. */
    void showOnScreen (juce::Component& browser)
    {
        browser.setSize (115, 24);
        browser.addToDesktop (0);
        browser.setVisible (true);
        TestHelpers::tickSharedTimer();
    }
}

TEST (SoundBrowserThread, ANewBrowserShowsAnIdleModelAndScansANewOne)
{
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    {
        SoundPresetSelComp browser (rig.state);
        EXPECT_EQ (rig.model.soundRefreshState.load(), presetRefreshRequested) << "a model never scanned asks for a scan";
        ASSERT_TRUE (rig.settle());
        EXPECT_TRUE (browser.isRefreshThreadRunning());
    }
    SoundPresetSelComp second (rig.state);
    EXPECT_EQ (rig.model.soundRefreshState.load(), presetRefreshIdle) << "an idle model is shown as it is";
    TestHelpers::runMessageLoop (30);
    EXPECT_FALSE (second.isRefreshThreadRunning());
    EXPECT_EQ (second.getSoundMenu().getSelectedId(), -3);
}

TEST (SoundBrowserThread, DestroyingTheBrowserDuringAScanOrAListWaitReturnsPromptly)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    FilledBank filled (rig, *tone, 300);

    // Even rounds hold the scan at one of the bank's presets until the thread is told to
    // exit: the destruction returns only when it woke the thread and waited for it.
    std::atomic<int> filesBegun { 0 };
    const auto holdAtAFile = [&] (const juce::File& file)
    {
        if (! file.isAChildOf (filled.folder))
            return;
        ++filesBegun;
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (2);
    };

    double longestMs = 0.0;
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (round);
        filesBegun = 0;
        for (auto& selection : rig.model.soundSelections)
            selection->beforeEachRead = round % 2 == 0 ? std::function<void (const juce::File&)> (holdAtAFile) : nullptr;

        // Odd rounds leave the list as it was (read by an even round's ticks).
        const auto listState = rig.host.knownPlugins.loadState.load();
        auto browser = std::make_unique<SoundPresetSelComp> (rig.state);
        if (round % 2 == 0)
        {
            browser->requestRefresh();
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
            {
                TestHelpers::tickSharedTimer();
                return filesBegun.load() > 0;
            }, 20000));
            EXPECT_EQ (rig.model.soundRefreshState.load(), presetRefreshScanning);
        }
        else
        {
            // The thread waits for the known-plug-in list, which no tick has read yet.
            rig.host.knownPlugins.loadState = CustomKnownPluginList::neverLoaded;
            browser->requestRefresh();
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
            {
                return rig.model.soundRefreshState.load() == presetRefreshScanning;
            }, 20000));
        }
        ASSERT_TRUE (browser->isRefreshThreadRunning());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        browser.reset();
        longestMs = juce::jmax (longestMs, juce::Time::getMillisecondCounterHiRes() - start);
        EXPECT_NE (rig.model.soundRefreshState.load(), presetRefreshFinished) << "no swap for an interrupted scan";
        if (round % 2 == 1)
            rig.host.knownPlugins.loadState = listState;
    }
    for (auto& selection : rig.model.soundSelections)
        selection->beforeEachRead = nullptr;
    std::cout << "[ figure ] longest browser destruction during a scan or list wait: " << longestMs << " ms" << std::endl;

    rig.host.knownPlugins.reloadIfChanged();
}

TEST (SoundBrowserThread, ARequestDuringAScanIsServedByOneMoreScanAfterItsListingIsShown)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    FilledBank filled (rig, *tone, 400);
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());
    // The next scan waits for the known-plug-in list, taken as not yet read until the request
    // is made: the request certainly comes while the scan runs.
    const auto listState = rig.host.knownPlugins.loadState.load();
    rig.host.knownPlugins.loadState = CustomKnownPluginList::neverLoaded;
    browser.requestRefresh();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.model.soundRefreshState.load() == presetRefreshScanning; }, 10000));
    const bool shownBefore = rig.model.soundSelectionActive.load();
    browser.requestRefresh();
    EXPECT_EQ (rig.model.soundSelectionActive.load(), shownBefore);
    rig.host.knownPlugins.loadState = listState;
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (rig.model.soundSelectionActive.load(), shownBefore)
        << "two swaps: the running scan's listing, then the one that served the request";
}

//==============================================================================
TEST (SoundBrowserQuestions, AnEmptyListIsAskedAboutOncePerBrowserAfterItsFirstScan)
{
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    const char* title = "No instruments found";
    {
        SoundPresetSelComp browser (rig.state);
        EXPECT_EQ (spy.countTitled (title), 0) << "not before the first scan finished";
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (spy.countTitled (title), 1);
        EXPECT_EQ (browser.getHelpText(), juce::String (SoundPresetSelComp::noPluginHelp));

        browser.requestRefresh();
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (spy.countTitled (title), 1) << "the same browser asks once";
    }
    // An answer after the browser has gone is dropped: it neither starts a scan nor is kept.
    spy.messages.back().answer (1);
    spy.messages.back().answer (0);

    SoundPresetSelComp next (rig.state);
    rig.model.soundRefreshState = presetRefreshRequested;
    next.requestRefresh();
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (spy.countTitled (title), 2) << "a new browser asks again";
    EXPECT_EQ (spy.countTitled ("Plugin Scanner not found"), 0);
}

// "Not now" holds for the user (it is kept in the user's application-data folder): no later
// editor of this or a new session asks again, until a scan is started or instruments are known.
TEST (SoundBrowserQuestions, NotNowHoldsForTheUserUntilAScanStartsOrInstrumentsAreKnown)
{
    DialogSpy spy;
    SoundTests::removeKnownPlugins();
    const char* title = "No instruments found";
    const auto session = [] (const std::function<void (BrowserRig&, SoundPresetSelComp&)>& use)
    {
        BrowserRig rig;
        SoundPresetSelComp browser (rig.state);
        ASSERT_TRUE (rig.settle());
        use (rig, browser);
        ASSERT_TRUE (rig.settle());
    };

    session ([&] (BrowserRig&, SoundPresetSelComp&)
    {
        ASSERT_EQ (spy.countTitled (title), 1);
        spy.messages.back().answer (0); // "Not now"
    });
    EXPECT_TRUE (ScanQuestionMemory::file().existsAsFile()) << ScanQuestionMemory::file().getFullPathName();
    session ([] (BrowserRig&, SoundPresetSelComp&) {});
    EXPECT_EQ (spy.countTitled (title), 1) << "a new session does not ask again";

    // Instruments become known: the answer is forgotten, and an empty list is asked about again.
    const auto tone = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (tone.has_value());
    SoundTests::writeKnownPlugins ({ *tone });
    session ([] (BrowserRig&, SoundPresetSelComp&) {});
    EXPECT_EQ (spy.countTitled (title), 1);
    EXPECT_FALSE (ScanQuestionMemory::file().exists());
    SoundTests::removeKnownPlugins();
    session ([&] (BrowserRig&, SoundPresetSelComp&)
    {
        ASSERT_EQ (spy.countTitled (title), 2);
        spy.messages.back().answer (0);
    });
    session ([] (BrowserRig&, SoundPresetSelComp&) {});
    EXPECT_EQ (spy.countTitled (title), 2);

    // A scan started from the menu forgets it too (a stand-in scanner that ends at once).
    const auto folder = TestHelpers::makeTempFolder ("standin-scanner");
    const auto scanner = folder.getChildFile (ZB::scannerProgramName);
    ASSERT_TRUE (scanner.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n") && scanner.setExecutePermission (true));
    {
        ScopedEnvironment where (ZB::scannerFolderVariable, folder.getFullPathName());
        session ([&] (BrowserRig& rig, SoundPresetSelComp& browser)
        {
            browser.launchPluginScanner();
            EXPECT_FALSE (ScanQuestionMemory::file().exists());
            ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&]
            {
                return ! ZB::ChildProcesses::getInstance().isRunning (scanner.getFullPathName());
            }, 20000));
            rig.model.soundRefreshState = presetRefreshRequested;
            browser.requestRefresh();
        });
    }
    session ([&] (BrowserRig&, SoundPresetSelComp&) { EXPECT_EQ (spy.countTitled (title), 3) << "asked again after the scan"; });
}

TEST (SoundBrowserQuestions, APendingMissingPluginNoticeIsAskedOnceWithoutWaiting)
{
    auto tone = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (tone.has_value());
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();

    // What a restore leaves where the host manager may not ask itself.
    auto& host = rig.host;
    host.missingPluginFile = tone->fileOrIdentifier;
    host.errorText = HostManager::missingPluginNotice (host.missingPluginFile);

    // A browser that is on no screen (the editor a host makes only to learn that there is
    // one) leaves the notice for one that shows.
    auto browser = std::make_unique<SoundPresetSelComp> (rig.state);
    TestHelpers::tickSharedTimer();
    EXPECT_EQ (spy.countTitled ("Instrument not found"), 0) << "not asked where nobody sees it";
    EXPECT_FALSE (host.errorText.isEmpty()) << "kept for an editor that shows";
    browser.reset();

    browser = std::make_unique<SoundPresetSelComp> (rig.state);
    showOnScreen (*browser);
    ASSERT_EQ (spy.countTitled ("Instrument not found"), 1) << "asked once the browser shows, without waiting for the answer";
    EXPECT_TRUE (host.errorText.isEmpty()) << "cleared after it was shown";
    EXPECT_EQ (spy.messages.back().message.buttons.size(), 2);

    // The editor closes before the answer: OK does nothing.
    ASSERT_TRUE (rig.settle());
    browser.reset();
    spy.messages.back().answer (1);
    EXPECT_EQ (host.getHostType(), HostManager::hostSampler);

    // A second editor does not ask again.
    browser = std::make_unique<SoundPresetSelComp> (rig.state);
    showOnScreen (*browser);
    EXPECT_EQ (spy.countTitled ("Instrument not found"), 1);
    browser.reset();

    // Asked again (a new restore) and answered while the browser lives: the plug-in is scanned and hosted.
    host.errorText = HostManager::missingPluginNotice (host.missingPluginFile);
    browser = std::make_unique<SoundPresetSelComp> (rig.state);
    showOnScreen (*browser);
    ASSERT_EQ (spy.countTitled ("Instrument not found"), 2);
    spy.messages.back().answer (1);
    EXPECT_EQ (host.getHostType(), HostManager::hostPlugin);
    EXPECT_EQ (host.getDescription().name, "Tone Fixture");
    ASSERT_TRUE (rig.settle());
}

TEST (SoundBrowserQuestions, AFailedCreationNoticeIsShownOnceWithThePluginName)
{
    auto tone = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (tone.has_value());
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    rig.host.setPluginDescription (*tone);
    rig.host.errorText = HostManager::formatUnavailableError();

    SoundPresetSelComp browser (rig.state);
    showOnScreen (browser);
    ASSERT_EQ (spy.messages.size(), 1u);
    EXPECT_EQ (spy.messages[0].message.title, "Cannot load the instrument Tone Fixture");
    EXPECT_EQ (spy.messages[0].message.text, HostManager::formatUnavailableNotice ("Tone Fixture"));
    EXPECT_EQ (spy.messages[0].message.buttons, juce::StringArray ("Okay"));
    EXPECT_TRUE (rig.host.errorText.isEmpty());
    ASSERT_TRUE (rig.settle());
}

TEST (SoundBrowserQuestions, ARestoreWhileTheBrowserIsOpenShowsItsNoticeAtTheNextTick)
{
    auto tone = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (tone.has_value());
    DialogSpy spy;
    BrowserRig rig;
    auto gone = *tone;
    gone.fileOrIdentifier = TestHelpers::makeTempFolder ("gone").getChildFile ("Tone Fixture.vst3").getFullPathName();

    SoundTests::writeKnownPlugins ({});
    SoundPresetSelComp browser (rig.state);
    showOnScreen (browser);
    ASSERT_TRUE (rig.settle());

    struct Case { const char* label; bool listed; juce::String title, textEnd; };
    for (auto c : { Case { "listed, its file gone", true, "Cannot load the instrument Tone Fixture", "its plug-in file is missing:\n\n" + gone.fileOrIdentifier },
                    Case { "neither listed nor present", false, "Instrument not found", "not installed on this computer:\n\n" + gone.fileOrIdentifier } })
    {
        SCOPED_TRACE (c.label);
        SoundTests::writeKnownPlugins (c.listed ? juce::Array<juce::PluginDescription> { gone } : juce::Array<juce::PluginDescription>());
        TestHelpers::tickSharedTimer (1000 / ZB::Events::SharedTimer::intervalMs); // the browser rereads the list within a second of ticks

        // A sound preset or a host's project naming the plug-in, restored while the editor is open.
        juce::ValueTree state ("hostManager");
        state.setProperty ("identifierString", CustomKnownPluginList::createIdentifierString (gone), nullptr);
        state.setProperty ("pluginFileOrIdentifier", gone.fileOrIdentifier, nullptr);
        state.setProperty ("hostType", HostManager::hostPlugin, nullptr);
        ZB::Serializing::TreeLoader loader (state);
        const auto shownBefore = spy.messages.size();
        rig.host.reflect (loader, true);
        EXPECT_EQ (spy.messages.size(), shownBefore) << "nothing is shown inside the restore";

        TestHelpers::tickSharedTimer();
        ASSERT_EQ (spy.messages.size(), shownBefore + 1);
        EXPECT_EQ (spy.messages.back().message.title, c.title);
        EXPECT_TRUE (spy.messages.back().message.text.endsWith (c.textEnd)) << spy.messages.back().message.text;
        EXPECT_TRUE (spy.messages.back().message.text.contains ("Tone Fixture")) << "names the instrument";
        EXPECT_TRUE (rig.host.errorText.isEmpty());
        TestHelpers::tickSharedTimer (3);
        EXPECT_EQ (spy.messages.size(), shownBefore + 1) << "said once";
    }
    ASSERT_TRUE (rig.settle());
}

// An open, idle editor stays off the disk: the browser looks for a changed scanner list about
// once a second of the 10 ms timer's ticks, not at every tick, and still brings a new list in.
TEST (SoundBrowserPoll, LooksForAChangedListAboutOnceASecondOfTicks)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& rig = fixture.rig;
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());

    auto& list = rig.host.knownPlugins;
    const int looksBefore = list.getNumFileLooks();
    constexpr int ticksPerSecond = 1000 / ZB::Events::SharedTimer::intervalMs;
    TestHelpers::tickSharedTimer (10 * ticksPerSecond);
    const int looks = list.getNumFileLooks() - looksBefore;
    EXPECT_GE (looks, 9);
    EXPECT_LE (looks, 11);

    juce::PluginDescription other = *tone;
    other.name = "Other Synth";
    other.uniqueId = other.deprecatedUid = 0x1234; // the menu lists only plug-ins whose files exist
    SoundTests::writeKnownPlugins ({ other, *tone });
    TestHelpers::tickSharedTimer (ticksPerSecond);
    EXPECT_EQ (list.getNumTypes(), 2) << "the scanner's new list is read within a second of ticks";
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&]
    {
        TestHelpers::tickSharedTimer();
        return menuHasEntry (*browser.getSoundMenu().getRootMenu(), "Other Synth (VST3)")
               && rig.model.soundRefreshState.load() == presetRefreshIdle;
    }, 20000)) << "and shown in the menu";
}
