// The browser starts the real scanner program; the list it writes reaches the menu.
#include "SoundBrowserRig.h"
#include "platform/ChildProcesses.h"
#include "platform/ScannerLocation.h"
#include "platform/SettingsFiles.h"
#include "sound/ui/HostedPluginWindow.h"

using namespace SoundBrowserTests;

TEST (ScannerLaunch, AMissingScannerOrAFolderInItsPlaceIsReportedAndNothingStarts)
{
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    const auto folder = TestHelpers::makeTempFolder ("noscanner");
    folder.getChildFile (ZB::scannerProgramName).createDirectory();
    const auto before = childProcessesOfThisProgram (false);

    for (const auto& where : { folder.getFullPathName(), folder.getChildFile ("absent").getFullPathName() })
    {
        ScopedEnvironment env (ZB::scannerFolderVariable, where);
        SoundPresetSelComp browser (rig.state);
        EXPECT_EQ (browser.getScannerFile(), juce::File (where).getChildFile (ZB::scannerProgramName));
        spy.messages.clear();
        browser.launchPluginScanner();
        ASSERT_EQ (spy.messages.size(), 1u);
        EXPECT_EQ (spy.messages[0].message.title, "Plugin Scanner not found");
        EXPECT_TRUE (spy.messages[0].message.text.contains (browser.getScannerFile().getFullPathName() + "\r\n"));
        EXPECT_EQ (spy.messages[0].message.icon, juce::MessageBoxIconType::WarningIcon);
        ASSERT_TRUE (rig.settle());
    }
    EXPECT_EQ (childProcessesOfThisProgram (false).joinIntoString (", "), before.joinIntoString (", "));
}

TEST (ScannerLaunch, TheBrowserStartsTheScannerAndChoosesWhatItFound)
{
    const auto program = TestHelpers::findInBuild (ZB::scannerProgramName);
    ASSERT_TRUE (program.existsAsFile()) << "the scanner was not built";
    const auto tone = SoundTests::toneFixtureVst3();
    ASSERT_TRUE (tone.exists());

    // A folder with the fixture instrument, added to the scanner's folders.
    const auto plugins = TestHelpers::makeTempFolder ("scanfolder");
    ASSERT_TRUE (tone.copyDirectoryTo (plugins.getChildFile ("Tone Fixture.vst3")));
    ScopedEnvironment vst3 ("VST3_PATH", plugins.getFullPathName());
    ScopedEnvironment vst ("VST_PATH", plugins.getFullPathName());
    ScopedEnvironment where (ZB::scannerFolderVariable, program.getParentDirectory().getFullPathName());
    SoundTests::removeKnownPlugins();

    // Whatever happens below, the scanner this test starts does not outlive it.
    struct EndScanner { ~EndScanner() { ZB::ChildProcesses::getInstance().killAll(); } } endScanner;

    DialogSpy spy;
    // The hosted plug-in's own window, as the instrument's editor installs it.
    HostedPluginWindow::installAsDefault();
    BrowserRig rig (false);
    auto browser = std::make_unique<SoundPresetSelComp> (rig.state);
    juce::Component window;
    window.setBounds (50, 50, 400, 100);
    window.addAndMakeVisible (*browser);
    browser->setBounds (20, 20, 230, 48);
    window.addToDesktop (0);
    window.setVisible (true);

    // No plug-in is known: the first scan ends with the question, and its first answer starts the scanner.
    ASSERT_TRUE (rig.settle());
    ASSERT_EQ (spy.countTitled ("No instruments found"), 1);
    EXPECT_EQ (ZB::ChildProcesses::getInstance().reapAndCountRunning(), 0);
    spy.messages.back().answer (1);
    EXPECT_EQ (ZB::ChildProcesses::getInstance().reapAndCountRunning(), 1) << "started and kept";

    // The scanner writes its settings file; the browser's poll sees it and rebuilds the menu.
    int initId = 0;
    const bool listed = TestHelpers::runMessageLoopUntil ([&]
    {
        TestHelpers::tickSharedTimer();
        const auto& menu = *browser->getSoundMenu().getRootMenu();
        if (! menuHasEntry (menu, "Tone Fixture (VST3)") || rig.model.soundRefreshState.load() != presetRefreshIdle)
            return false;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == "Tone Fixture (VST3)" && it.getItem().subMenu != nullptr)
                initId = findItemId (*it.getItem().subMenu, "Init Preset");
        return initId != 0;
    }, 90000);
    if (! listed)
    {
        // What the scanner did, for the failure report.
        std::cout << "settings file:\n" << ZB::getScannerSettingsFile().loadFileAsString() << std::endl;
        for (const auto& log : ZB::getScannerSettingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, true, "*.txt"))
            std::cout << log.getFullPathName() << ":\n" << log.loadFileAsString() << std::endl;
        std::cout << "known to the browser: " << rig.host.knownPlugins.getNumTypes() << ", load state "
                  << rig.host.knownPlugins.loadState.load() << ", refresh state " << rig.model.soundRefreshState.load() << std::endl;
    }
    ASSERT_TRUE (listed) << "the scanner's list never reached the menu";
    EXPECT_TRUE (ZB::getScannerSettingsFile().existsAsFile());

    // Choosing it hosts the plug-in and opens its window.
    browser->getSoundMenu().popupFinished (initId);
    TestHelpers::runMessageLoop (50);
    EXPECT_EQ (rig.host.getHostType(), HostManager::hostPlugin);
    EXPECT_EQ (rig.host.getDescription().name, "Tone Fixture");
    EXPECT_NE (rig.instance(), nullptr);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return rig.host.getPluginWindow() != nullptr; }, 5000));
    EXPECT_NE (dynamic_cast<HostedPluginWindow*> (rig.host.getPluginWindow()), nullptr);
    EXPECT_EQ (browser->getSoundMenu().displayText, "Tone Fixture - Init");

    // The test ends the scanner (a user would close its window); it is reaped, and its
    // workers end with it. Nothing is left running or unreaped.
    rig.host.closePluginWindow (true);
    ZB::ChildProcesses::getInstance().killAll();
    EXPECT_EQ (ZB::ChildProcesses::getInstance().reapAndCountRunning(), 0);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return TestHelpers::countLiveProcessesOf (program) == 0; }, 10000));
    EXPECT_TRUE (childProcessesOfThisProgram (true).isEmpty()) << childProcessesOfThisProgram (true).joinIntoString (", ");
    EXPECT_TRUE (childProcessesOfThisProgram (false).isEmpty()) << childProcessesOfThisProgram (false).joinIntoString (", ");

    browser.reset();
}

TEST (ScannerLaunch, AProgramThatEndsByItselfIsReapedWithoutAsking)
{
    auto& children = ZB::ChildProcesses::getInstance();
    ASSERT_TRUE (children.start ({ "/bin/false" }));
    ASSERT_TRUE (children.start ({ "/bin/true" }));
    // The keeper's own timer reaps them while the message loop runs. Any child counts: until
    // it has started its program a child still carries this test program's name.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return childProcessesOfThisProgram (false, {}).isEmpty(); },
                                                   (int) (5000 * TestHelpers::sanitizerSlowdown)))
        << childProcessesOfThisProgram (false, {}).joinIntoString (", ");
    EXPECT_EQ (children.reapAndCountRunning(), 0);
}

TEST (ScannerLaunch, TwoSavesOfTheScannerWithinOneSecondAreBothRead)
{
    // The scanner saves its list after every change; the framework's file times have whole
    // seconds here, so the reader must tell two saves within one second apart.
    auto tone = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (tone.has_value());
    const juce::Time sameSecond (2030, 5, 1, 12, 0, 0);
    auto save = [&] (const juce::Array<juce::PluginDescription>& types)
    {
        juce::PropertiesFile file (ZB::makeSettingsFileOptions (ZB::scannerSettingsName));
        juce::XmlElement list ("KNOWNPLUGINS");
        for (auto& d : types)
            list.addChildElement (ZB::PluginXml::toXml (d).release());
        file.setValue ("pluginList", &list);
        ASSERT_TRUE (file.save());
        ZB::getScannerSettingsFile().setLastModificationTime (sameSecond);
    };

    CustomKnownPluginList list;
    save ({});
    ASSERT_TRUE (list.reloadIfChanged());
    EXPECT_EQ (list.getNumTypes(), 0);
    EXPECT_FALSE (list.reloadIfChanged()) << "nothing new";

    save ({ *tone });
    EXPECT_TRUE (list.reloadIfChanged()) << "the second save in the same second";
    EXPECT_EQ (list.getNumTypes(), 1);
    SoundTests::removeKnownPlugins();
}

//==============================================================================
namespace
{
    /** A stand-in for the scanner program that only waits, in a folder of its own. */
    juce::File writeWaitingScanner()
    {
        const auto folder = TestHelpers::makeTempFolder ("waitingscanner");
        const auto program = folder.getChildFile (ZB::scannerProgramName);
        program.replaceWithText ("#!/bin/sh\nsleep 30\n", false, false, "\n");
        program.setExecutePermission (true);
        return program;
    }
}

TEST (ScannerLaunch, NoEmptyListQuestionWhileAScanRunsOrAfterOneWasAskedFor)
{
    const char* title = "No instruments found";
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    const auto program = writeWaitingScanner();
    ScopedEnvironment where (ZB::scannerFolderVariable, program.getParentDirectory().getFullPathName());
    struct EndScanner { ~EndScanner() { ZB::ChildProcesses::getInstance().killAll(); } } endScanner;

    // A scan started from the menu: the list is still empty when the browser's scan ends.
    {
        SoundPresetSelComp browser (rig.state);
        browser.launchPluginScanner();
        ASSERT_TRUE (ZB::ChildProcesses::getInstance().isRunning (program.getFullPathName()));
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (spy.countTitled (title), 0) << "the musician asked for the scan already";
    }
    // A new browser while that scan still runs asks nothing either.
    {
        SoundPresetSelComp browser (rig.state);
        rig.model.soundRefreshState = presetRefreshRequested;
        browser.requestRefresh();
        ASSERT_TRUE (rig.settle());
        EXPECT_EQ (spy.countTitled (title), 0) << "a scan runs";
        EXPECT_TRUE (ZB::ChildProcesses::getInstance().isRunning (program.getFullPathName()));
    }
    // Once it has ended without finding anything, the question comes.
    ZB::ChildProcesses::getInstance().killAll();
    SoundPresetSelComp browser (rig.state);
    rig.model.soundRefreshState = presetRefreshRequested;
    browser.requestRefresh();
    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (spy.countTitled (title), 1);
}

TEST (ScannerLaunch, TheEmptyListQuestionOpensInFrontOfTheEditorInsideItsWindow)
{
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    auto& dialogs = SoundPresetSelComp::dialogs();
    const auto savedShow = std::exchange (dialogs.showMessage, nullptr);

    juce::Component editor, panel;
    editor.setBounds (50, 50, 989, 430);
    editor.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 989, 390);
    auto browser = std::make_unique<SoundPresetSelComp> (rig.state);
    panel.addAndMakeVisible (*browser);
    browser->setBounds (56, 16, 115, 24);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (rig.settle());

    juce::AlertWindow* question = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (child))
            question = alert;
    ASSERT_NE (question, nullptr) << "the question is a child of the editor's window";
    EXPECT_FALSE (question->isOnDesktop());
    EXPECT_TRUE (question->isVisible());
    EXPECT_EQ (question->getName(), "No instruments found");
    EXPECT_EQ (editor.getIndexOfChildComponent (question), editor.getNumChildComponents() - 1) << "in front";
    EXPECT_TRUE (editor.getLocalBounds().contains (question->getBounds()));

    browser.reset();
    EXPECT_EQ (editor.getNumChildComponents(), 1) << "the question goes with the browser";
    dialogs.showMessage = savedShow;
}
