// The sound selector's menu: what each choice makes the sound source, the page, the name
// and the preset; the switch beside it; the file actions.
#include "SoundBrowserRig.h"
#include "editor/shell/EditorParts.h"
#include "editor/soundpage/OpenHostWindowSwitch.h"
#include "presets/PresetFiles.h"

using namespace SoundBrowserTests;

namespace
{
    // What a menu choice must leave behind, checked field by field in expectState. The sampler
    // goes with page 1; a hosted plug-in and no sound both go with page -1, so the page alone does
    // not tell those two apart.
    struct Expected
    {
        int hostType, page;
        juce::String name;
        // True for a plug-in's initial state, which has no file to save over. In the table below
        // it is never set together with hasCurrentFile: a sound comes from a file or from the
        // initial state, or it has neither mark.
        bool pluginInit;
        bool hasCurrentFile;
    };

    // The page is compared twice, in the pattern and as published on the channel, because a choice
    // that sets the first without publishing would leave the engine working with the old one. The
    // checks do not stop at the first mismatch, so one wrong choice reports everything that
    // differs, each line labelled with the case.
    void expectState (BrowserRig& rig, const Expected& e, const juce::String& what)
    {
        EXPECT_EQ (rig.host.getHostType(), e.hostType) << what;
        EXPECT_EQ (rig.pattern.pageSelector, e.page) << what;
        EXPECT_EQ (rig.model.channel.getPublishedPage(), e.page) << what << ": the engine's copy of the page";
        EXPECT_EQ (rig.preset().getName(), e.name) << what;
        EXPECT_EQ (rig.preset().isPluginInit.load(), e.pluginInit) << what;
        EXPECT_EQ (rig.preset().getCurrentFile().isNotEmpty(), e.hasCurrentFile) << what;
    }
}

// Choices are made by handing an id to popupFinished, so no menu has to be opened on screen. The
// browser then changes the host, the page, the name and the preset, and expectState reads all of
// them back.
TEST (SoundMenu, EachChoiceSetsSourcePageNameAndPreset)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value()) << "the tone fixture was not built";
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    // Written before the browser exists, so that the refresh awaited by settle() finds the file.
    // The helper hosts the plug-in to write it and then goes back to the sampler, which the check
    // of the shown id below relies on.
    const auto presetFile = rig.writePluginPreset (*tone, "Warm Pad");

    auto browser = std::make_unique<SoundPresetSelComp> (rig.state);
    browser->setSize (115, 24);
    ASSERT_TRUE (rig.settle());
    auto& menu = browser->getSoundMenu();
    const int presetId = findItemId (*menu.getRootMenu(), "Warm Pad");
    const int initId = findItemId (*menu.getRootMenu(), "Init Preset");
    // The ids fall into groups: presets count up from 1, initial states from firstInitId, and the
    // fixed entries are negative (-1 an action, -2 no sound, -3 the sampler). findItemId gives 0
    // for a text it cannot find, so these two checks also catch an entry that is missing.
    ASSERT_EQ (presetId, 1);
    ASSERT_EQ (initId, SoundPresetSelection::firstInitId);
    EXPECT_EQ (browser->getShownId(), -3) << "the sampler is the source at start";

    struct Case { const char* what; int id; Expected expected; };
    // The cases run in this order on one rig, each starting from what the one before left. The
    // second sampler case shows that the preset's page and file are undone, and it makes the init
    // case start from a source that is not a plug-in.
    const Case cases[] = {
        { "no sound", -2, { HostManager::hostNone, -1, "No Sound", false, false } },
        { "sampler", -3, { HostManager::hostSampler, 1, "Sampler", false, false } },
        { "preset", presetId, { HostManager::hostPlugin, -1, "Warm Pad", false, true } },
        { "sampler again", -3, { HostManager::hostSampler, 1, "Sampler", false, false } },
        { "init", initId, { HostManager::hostPlugin, -1, "Tone Fixture - Init", true, false } },
    };
    for (auto& c : cases)
    {
        // True only before the first case, which expects false, so that choice has to clear it.
        // Before the init case it is false, so the true expected there can come only from the
        // choice itself.
        rig.preset().isPluginInit = c.id == -2; // every choice clears it
        menu.popupFinished (c.id);
        TestHelpers::runMessageLoop (20);
        expectState (rig, c.expected, c.what);
        EXPECT_EQ (rig.shown().selectedId, c.id) << c.what;
        if (c.expected.hostType == HostManager::hostPlugin)
            EXPECT_NE (rig.host.getPluginWindow(), nullptr) << c.what << ": a chosen plug-in shows its window";
        else
            EXPECT_EQ (rig.host.getPluginWindow(), nullptr) << c.what;
        ASSERT_TRUE (rig.settle()); // a loaded preset asks for a rescan
    }
    EXPECT_EQ (rig.preset().getCurrentFile(), juce::String());
    EXPECT_EQ (browser->getSoundMenu().displayText, "Tone Fixture - Init");
    EXPECT_EQ (browser->getShownId(), initId) << "the bank marks its initial state";

    // The same initial state chosen again builds the instance anew, though the entry is shown
    // already: a parameter moved on the old instance is back at its default.
    ASSERT_NE (rig.instance(), nullptr);
    // This pointer belongs to the present instance and must not be used once Init is chosen again
    // below, since that replaces the instance. The final check therefore fetches the parameter
    // anew.
    auto* parameter = rig.instance()->getParameters()[0];
    const float initial = parameter->getValue();
    // Moves the value at least 0.4 away from where it was: 0.7 goes to 0.1, and 0.5 goes to 0.9.
    // An instance that was kept could then not pass the comparison with the initial value.
    parameter->setValue (initial > 0.5f ? 0.1f : 0.9f);
    menu.popupFinished (initId);
    TestHelpers::runMessageLoop (20);
    ASSERT_NE (rig.instance(), nullptr);
    EXPECT_FLOAT_EQ (rig.instance()->getParameters()[0]->getValue(), initial) << "Init twice makes a new instance";
    expectState (rig, cases[4].expected, "init twice");

    // A change whose text is no entry (id 0) only forgets the choice, the init mark and the file.
    rig.preset().setCurrentFile (presetFile.getFullPathName());
    // The init mark is still set from the second Init and the file was set just above, so both
    // have something to lose. A text that matches no entry makes the combo box's id 0, and the
    // synchronous notification means the checks need no message loop.
    menu.setText ("typed over", juce::sendNotificationSync);
    EXPECT_EQ (rig.shown().selectedId, 0);
    EXPECT_FALSE (rig.preset().isPluginInit.load());
    EXPECT_EQ (rig.preset().getCurrentFile(), juce::String());
    EXPECT_EQ (rig.host.getHostType(), HostManager::hostPlugin) << "id 0 changes no source";
    EXPECT_EQ (rig.preset().getName(), "Tone Fixture - Init");

    browser.reset();
}

// An entry must stay tied to the plug-in it was built for. The chosen id is firstInitId, the first
// place; read as an index into the list as it is now, it would host "Other Synth" instead of the
// tone fixture.
TEST (SoundMenu, AnInitEntryHostsItsOwnPluginAfterTheScannerRewroteTheList)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());
    const int initId = findItemId (*browser.getSoundMenu().getRootMenu(), "Init Preset");
    ASSERT_EQ (initId, SoundPresetSelection::firstInitId);

    // The scanner puts another plug-in first; the menu on screen is still the old one.
    juce::PluginDescription other = *tone;
    // Name, ids and file all differ from the fixture's, so no comparison by any one of them can
    // take the two for the same plug-in.
    other.name = "Other Synth";
    other.uniqueId = other.deprecatedUid = 0x1234;
    other.fileOrIdentifier = "/nowhere/Other Synth.vst3";
    SoundTests::writeKnownPlugins ({ other, *tone });
    // Only the host's list is reloaded. settle() is not called before the choice, because its
    // ticks drive the list poll and could rebuild the menu, and the test needs an id from the old
    // one.
    ASSERT_TRUE (rig.host.knownPlugins.reloadIfChanged());
    ASSERT_EQ (rig.host.knownPlugins.getType (0).name, "Other Synth");

    browser.getSoundMenu().popupFinished (initId);
    TestHelpers::runMessageLoop (20);
    EXPECT_EQ (rig.host.getHostType(), HostManager::hostPlugin);
    EXPECT_EQ (rig.host.getDescription().name, "Tone Fixture");
    EXPECT_EQ (rig.preset().getName(), "Tone Fixture - Init");
    ASSERT_TRUE (rig.settle());
}

TEST (SoundMenu, TheEngineSamplerRequestChoosesTheSampler)
{
    // With no plug-ins listed the browser may have a question for the user. The spy has replaced
    // the dialog functions, so it would be recorded instead of shown.
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());

    browser.getSoundMenu().popupFinished (-2);
    TestHelpers::runMessageLoop (20);
    ASSERT_EQ (rig.host.getHostType(), HostManager::hostNone);

    // The lower panel shows the step settings (page 0) while no sound plays: the engine asks.
    rig.pattern.pageSelector = 0;
    // Raising the counter by hand stands for the engine's request, so no audio block is needed.
    // The tick lets the watcher see that the counter moved, and the message loop then gives the
    // choice time to arrive.
    ++rig.model.blockCounter;
    TestHelpers::tickSharedTimer();
    TestHelpers::runMessageLoop (30);
    EXPECT_EQ (rig.host.getHostType(), HostManager::hostSampler);
    EXPECT_EQ (rig.pattern.pageSelector, 1);
    EXPECT_EQ (rig.preset().getName(), "Sampler");
    ASSERT_TRUE (rig.settle());
}

TEST (SoundMenu, ActionEntriesAndTheRefreshEntryWhileBusy)
{
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    SoundPresetSelComp browser (rig.state);

    auto texts = [] (const juce::PopupMenu& menu)
    {
        // Collects the action entries, which share the id -1, from the top level only, as the
        // iterator is not told to go into submenus. A disabled entry gets a suffix, so a busy
        // refresh reads "Refreshing... (off)" and one string compares order, texts and enablement
        // together.
        juce::StringArray t;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator && it.getItem().itemID == -1)
                t.add (it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
        return t.joinIntoString ("|");
    };

    // While a refresh is requested (or a scan runs) both menus show the busy entry, disabled.
    ASSERT_EQ (rig.model.soundRefreshState.load(), presetRefreshRequested);
    // The shared timer has not been ticked since the browser was made, so the refresh is still
    // only requested. The menu is rebuilt by hand because settle() would end that state.
    browser.rebuildMenu (rig.shown());
    EXPECT_EQ (texts (browser.getActionsMenu()),
               "Scan for Plugins|Open Sound Preset Folder|Save|Save as a new Sound Preset|Import Sound Preset|Refreshing... (off)");
    // The drop-down carries the same actions as the separate actions menu, next to its sounds.
    // Comparing the two strings keeps them from drifting apart.
    EXPECT_EQ (texts (*browser.getSoundMenu().getRootMenu()), texts (browser.getActionsMenu()));

    ASSERT_TRUE (rig.settle());
    EXPECT_EQ (texts (browser.getActionsMenu()),
               "Scan for Plugins|Open Sound Preset Folder|Save|Save as a new Sound Preset|Import Sound Preset|Refresh Sound Presets");
    EXPECT_EQ (texts (*browser.getSoundMenu().getRootMenu()), texts (browser.getActionsMenu()));

    // An initial plug-in state cannot be saved over.
    rig.preset().isPluginInit = true;
    // The flag was set directly on the preset and not through a choice, so the browser is asked to
    // bring its menus up to date.
    browser.updateMenu();
    // The bars on both sides pin the match to the whole entry; "Save as a new Sound Preset" begins
    // with the same word and must stay enabled.
    EXPECT_TRUE (texts (browser.getActionsMenu()).contains ("|Save (off)|"));
    rig.preset().isPluginInit = false;

    // An action chosen in the drop-down runs, and the change the framework reports after it
    // only refreshes the display.
    const auto before = rig.host.getHostType();
    // A picked entry has two effects in the framework: its action runs, and the combo box is then
    // told the id. The test does both by hand, the action here and the -1 in popupFinished after
    // it.
    for (juce::PopupMenu::MenuItemIterator it (*browser.getSoundMenu().getRootMenu()); it.next();)
        if (it.getItem().text == "Open Sound Preset Folder")
            it.getItem().action();
    browser.getSoundMenu().popupFinished (-1);
    TestHelpers::runMessageLoop (30);
    ASSERT_EQ (spy.openedFolders.size(), 1u);
    EXPECT_EQ (spy.openedFolders[0], browser.getTargetFolder());
    EXPECT_EQ (rig.host.getHostType(), before);
    EXPECT_EQ (browser.getShownId(), -3);
    // The -1 of an action must not stay as the selected id, or the drop-down would no longer stand
    // for the source that is playing.
    EXPECT_EQ (browser.getSoundMenu().getSelectedId(), -3) << "the display shows the source again";
}

//==============================================================================
TEST (SoundSourceSwitch, ClicksWithShiftAltOrNeitherOnEachPage)
{
    // Two outcomes are told apart. On page -1 the click runs one callback: kept for Shift alone,
    // otherwise plain, and Alt also resets the saved x from 50 to -1. On pages 0 and 1 no callback
    // runs and the click only leads to page 1. Coming from page 0 it also drops the selected step,
    // from 3 to -1, and shows the sequence tab.
    struct Case { int page; juce::ModifierKeys mods; int plain, kept; int savedX; int pageAfter; int selectedAfter; };
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto both = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        { -1, {}, 1, 0, 50, -1, 3 },
        { -1, shift, 0, 1, 50, -1, 3 },
        { -1, alt, 1, 0, -1, -1, 3 },
        { -1, both, 1, 0, -1, -1, 3 }, // Alt wins
        { 0, {}, 0, 0, 50, 1, -1 },
        { 0, shift, 0, 0, 50, 1, -1 },
        { 0, alt, 0, 0, 50, 1, -1 },
        { 1, {}, 0, 0, 50, 1, 3 },
        { 1, shift, 0, 0, 50, 1, 3 },
        { 1, alt, 0, 0, 50, 1, 3 },
    };

    for (auto& c : cases)
    {
        // A rig for each case, so that no page, step or tab state is carried over from the case
        // before.
        EditorRig rig;
        int plain = 0, kept = 0, savedX = 50;
        juce::Component parent;
        // The callbacks only count, so the choice made by the switch is tested without a host
        // window. The saved x is passed by address, which lets the switch change the test's own
        // variable.
        OpenHostWindowSwitch sw ([&] { ++plain; }, [&] { ++kept; }, &savedX, rig.state);
        parent.addAndMakeVisible (sw);
        rig.pattern.pageSelector = c.page;
        rig.pattern.selectedStep = 3;
        rig.model.sequenceTabShown = false;
        // Puts the case's page in the published copy as well. Without this the check after the
        // click could compare with a page left from the rig's construction, above all where the
        // page is not meant to change.
        rig.model.channel.publish();

        sw.mouseDown (pressOn (sw, c.mods));

        const auto what = juce::String ("page ") + juce::String (c.page) + " mods " + juce::String (c.mods.getRawFlags());
        EXPECT_EQ (plain, c.plain) << what;
        EXPECT_EQ (kept, c.kept) << what;
        EXPECT_EQ (savedX, c.savedX) << what;
        EXPECT_EQ (rig.pattern.pageSelector, c.pageAfter) << what;
        EXPECT_EQ (rig.model.channel.getPublishedPage(), c.pageAfter) << what;
        EXPECT_EQ (rig.pattern.selectedStep, c.selectedAfter) << what;
        // The tab is expected exactly where the step was dropped, so selectedAfter serves for
        // both: -1 means shown, 3 means left hidden.
        EXPECT_EQ (rig.model.sequenceTabShown.load(), c.selectedAfter == -1) << what;
    }
}

// The same clicks as above, but on the browser's own switch with a real host behind it. They form
// one sequence: each click finds the window as the last one left it, so a step cannot be moved or
// removed without changing what the later ones do.
TEST (SoundSourceSwitch, OpensAndClosesTheHostedWindowAndKeepsItWithShift)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    SoundPresetSelComp browser (rig.state);
    browser.setSize (115, 24);
    ASSERT_TRUE (rig.settle());
    browser.getSoundMenu().popupFinished (SoundPresetSelection::firstInitId);
    TestHelpers::runMessageLoop (20);
    ASSERT_NE (rig.host.getPluginWindow(), nullptr) << "the choice opens the window";
    EXPECT_FALSE (rig.host.keepPluginWindow);

    auto& sw = browser.getSwitch();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    sw.mouseDown (pressOn (sw));
    EXPECT_EQ (rig.host.getPluginWindow(), nullptr) << "a plain click closes it";

    // The window is closed at this point, so the Shift click both opens it and sets the keep flag.
    sw.mouseDown (pressOn (sw, shift));
    EXPECT_NE (rig.host.getPluginWindow(), nullptr);
    EXPECT_TRUE (rig.host.keepPluginWindow) << "Shift keeps it while the editor is closed";

    sw.mouseDown (pressOn (sw));
    EXPECT_EQ (rig.host.getPluginWindow(), nullptr);
    EXPECT_FALSE (rig.host.keepPluginWindow) << "a later plain click takes the keep flag back";

    // Positions that the switch does not have, so the checks below show that Alt replaced them.
    rig.host.savedPluginWindowPosX = 700;
    rig.host.savedPluginWindowPosY = 500;
    sw.mouseDown (pressOn (sw, alt));
    EXPECT_NE (rig.host.getPluginWindow(), nullptr);
    const auto below = sw.getScreenPosition();
    EXPECT_EQ (rig.host.savedPluginWindowPosX, below.x) << "Alt puts the window below the switch";
    // The y is the top of the switch plus the height of the whole browser, 24 here, so the window
    // starts at the browser's lower edge even if the switch is less tall.
    EXPECT_EQ (rig.host.savedPluginWindowPosY, below.y + browser.getHeight());
    ASSERT_TRUE (rig.settle());
}

//==============================================================================
TEST (SoundFiles, ImportOfAMissingCorruptOrTooOldFileChangesNothing)
{
    // Each file is bad in its own way: absent, not parseable, too old, or made by another program.
    // After each one the name, the source and the number of user files must be as before.
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());

    const auto folder = TestHelpers::makeTempFolder ("imports");
    const auto corrupt = folder.getChildFile ("Corrupt.TindralSound");
    // Cut off inside an attribute, so the XML parser itself has to fail.
    corrupt.replaceWithText ("<Tree><Info name=");
    const auto old = folder.getChildFile ("Old.TindralSound");
    // This file and the next are well-formed XML with the expected elements, so parsing succeeds
    // and the refusal has to come from a later check: here of a file with version 0.2.1, there of
    // one with another maker and product.
    old.replaceWithText ("<Tree><Info name=\"Old\" maker=\"Quellmark\" product=\"Tindral\" version=\"0.2.1\"/><hostManager/></Tree>");
    const auto foreign = folder.getChildFile ("Foreign.TindralSound");
    foreign.replaceWithText ("<Tree><Info name=\"Foreign\" maker=\"Someone\" product=\"Else\" version=\"1.0.0\"/><hostManager/></Tree>");

    rig.preset().setName ("Kept");
    // Counts through all subfolders, because an import that went through would put its copy in a
    // bank's folder and not directly in the user folder.
    const auto userFiles = [&] { return browser.getUserFolder().findChildFiles (juce::File::findFiles, true).size(); };
    const int filesBefore = userFiles();
    for (auto& file : { folder.getChildFile ("Missing.TindralSound"), corrupt, old, foreign })
    {
        // The import only asks for a file here; the work happens when the spy hands one to the
        // waiting callback. chooseFile uses that callback up, so every file needs an importPreset
        // of its own.
        browser.importPreset();
        ASSERT_EQ (spy.fileRequests.back().startFolder, browser.getUserFolder());
        spy.chooseFile (file);
        EXPECT_EQ (rig.preset().getName(), "Kept") << file.getFileName();
        EXPECT_EQ (rig.host.getHostType(), HostManager::hostSampler) << file.getFileName();
        EXPECT_EQ (userFiles(), filesBefore) << file.getFileName();
    }

    // A cancelled chooser changes nothing either.
    browser.importPreset();
    spy.chooseFile ({});
    EXPECT_EQ (rig.preset().getName(), "Kept");
}

// An import copies the file into the plug-in's bank folder under the name stored in the preset,
// then loads it. The test covers that naming, repeated names, and the page change that has to go
// with the new source.
TEST (SoundFiles, ImportNumbersNamesAndLeavesTheSamplerPage)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;

    // Presets of the plug-in made elsewhere, with a dotted name and a name that is a path.
    const auto outside = TestHelpers::makeTempFolder ("downloads");
    // The plug-in must be hosted while the preset is saved, so that the file describes a sound of
    // that plug-in. The file gets a random number as its name; "Bass v1.2" after an import can
    // then only come from inside the file.
    auto makePreset = [&] (const juce::String& name)
    {
        rig.host.setPluginDescription (*tone);
        rig.host.setHostType (HostManager::hostPlugin);
        rig.preset().setName (name);
        const auto file = outside.getChildFile (juce::String (juce::Random::getSystemRandom().nextInt (100000)) + ".TindralSound");
        // An EXPECT and not an ASSERT, because a failing ASSERT returns without a value and this
        // lambda has to return the file.
        EXPECT_TRUE (rig.preset().saveToFile (file));
        return file;
    };
    const auto bass = makePreset ("Bass v1.2");
    const auto escape = makePreset ("../x");
    rig.host.setHostType (HostManager::hostSampler);

    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());
    const auto bank = browser.getUserFolder().getChildFile (getBankFolderName (*tone));

    // A dot inside the name is part of it: the first try appends the extension, the numbered
    // tries "(k)" and the extension. A name that is a path stays one file name inside the folder.
    const auto presetsBefore = bank.findChildFiles (juce::File::findFiles, false, "*.TindralSound").size();
    // A null name means that the exact spelling is not fixed: for "../x" it only matters that the
    // result is one file directly in the bank's folder. Importing the same source again is what
    // brings out the numbers (1) and (2).
    struct Case { juce::File source; const char* fileName; const char* name; };
    const Case cases[] = {
        { bass, "Bass v1.2.TindralSound", "Bass v1.2" },
        { bass, "Bass v1.2(1).TindralSound", "Bass v1.2(1)" },
        { bass, "Bass v1.2(2).TindralSound", "Bass v1.2(2)" },
        { escape, nullptr, nullptr },
        { escape, nullptr, nullptr },
    };
    for (auto& c : cases)
    {
        // The sampler is the source and its page is shown.
        browser.getSoundMenu().popupFinished (-3);
        TestHelpers::runMessageLoop (20);
        ASSERT_EQ (rig.pattern.pageSelector, 1);
        // Set after the sampler was chosen, as that choice clears the mark. The import then has a
        // mark to clear, which is checked below.
        rig.preset().isPluginInit = true;

        browser.importPreset();
        spy.chooseFile (c.source);
        EXPECT_EQ (rig.host.getHostType(), HostManager::hostPlugin);
        EXPECT_EQ (rig.pattern.pageSelector, -1);
        EXPECT_EQ (rig.model.channel.getPublishedPage(), -1) << "else the engine asks for the sampler again";
        const juce::File current (rig.preset().getCurrentFile());
        EXPECT_EQ (current.getParentDirectory(), bank) << rig.preset().getCurrentFile();
        EXPECT_TRUE (current.existsAsFile()) << rig.preset().getCurrentFile();
        if (c.fileName != nullptr)
        {
            EXPECT_EQ (current.getFileName(), c.fileName);
            EXPECT_EQ (rig.preset().getName(), c.name);
        }
        EXPECT_FALSE (rig.preset().isPluginInit.load());

        // The next blocks run with the published page and raise no request for the sampler.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        rig.processor.prepareToPlay (48000.0, 64);
        // The counter is the one through which the engine asks for the sampler. If it is unchanged
        // after a block, the engine saw page -1 and asked for nothing.
        const int blocks = rig.model.blockCounter.load();
        rig.processor.processBlock (buffer, midi);
        EXPECT_EQ (rig.model.blockCounter.load(), blocks);
        // Gives the watcher its chance to react, so that a wrong return to the sampler would show
        // in the next check.
        TestHelpers::tickSharedTimer();
        TestHelpers::runMessageLoop (20);
        EXPECT_EQ (rig.host.getHostType(), HostManager::hostPlugin);
        ASSERT_TRUE (rig.settle());
    }
    // Where "../x" would end up if it were resolved as a path from the bank's folder: one level
    // up.
    EXPECT_FALSE (bank.getParentDirectory().getChildFile ("x.TindralSound").exists());
    // Five imports must give five new files, three for the bass and two for the path-like name. A
    // smaller number would mean that one import wrote over another.
    EXPECT_EQ (bank.findChildFiles (juce::File::findFiles, false, "*.TindralSound").size(), presetsBefore + 5);
}

TEST (SoundFiles, SaveFallsBackToSaveAsAndSaveAsAddsTheExtension)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    SoundPresetSelComp browser (rig.state);
    ASSERT_TRUE (rig.settle());
    // An initial state is a sound without a file, the case in which a plain save has nowhere to
    // write.
    browser.getSoundMenu().popupFinished (SoundPresetSelection::firstInitId);
    TestHelpers::runMessageLoop (20);
    ASSERT_TRUE (rig.settle());

    // No current file: save asks for one, in the plug-in's own folder.
    browser.savePreset();
    ASSERT_EQ (spy.fileRequests.size(), 1u);
    EXPECT_TRUE (spy.fileRequests[0].saving);
    EXPECT_EQ (spy.fileRequests[0].startFolder, browser.getUserFolder().getChildFile (getBankFolderName (*tone)));
    EXPECT_EQ (spy.fileRequests[0].pattern, "*.TindralSound");
    // Typed without the extension and with a dot in the name. Taking ".5" for an extension and
    // replacing it would give "Glass v2.TindralSound"; appending gives the name expected below.
    const auto typed = spy.fileRequests[0].startFolder.getChildFile ("Glass v2.5");
    spy.chooseFile (typed);
    const auto written = typed.getSiblingFile ("Glass v2.5.TindralSound");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (rig.preset().getCurrentFile(), written.getFullPathName());
    EXPECT_FALSE (rig.preset().isPluginInit.load()) << "the file became the current file";
    ASSERT_TRUE (rig.settle());
    // The rescan that settle() waited for has picked up the new file, so it can be chosen without
    // opening the browser again.
    EXPECT_TRUE (menuHasEntry (*browser.getSoundMenu().getRootMenu(), "Glass v2.5"));

    // Now save writes over it without asking.
    const auto longAgo = juce::Time (2001, 0, 1, 0, 0);
    // Moved far into the past, because a rewrite within the same clock step as the first save
    // might otherwise leave a time that is no later.
    written.setLastModificationTime (longAgo);
    browser.savePreset();
    // Still the one request from the first save, so the user was not asked again.
    EXPECT_EQ (spy.fileRequests.size(), 1u);
    EXPECT_GT (written.getLastModificationTime(), longAgo);
}

TEST (SoundBrowser, TheMidiEffectEditionHasNone)
{
    EditorRig rig;
    // The factory gives null for this edition, so whoever calls it has to expect that there may be
    // no component.
    EXPECT_EQ (EditorParts::makeSoundBrowser (rig.state, rig.midiEffectContext()), nullptr);
    EXPECT_NE (EditorParts::makeSoundBrowser (rig.state, rig.context()), nullptr);
}

TEST (SoundBrowser, TheSwitchIsLitWhileTheHostedWindowExistsAndTheThirdThemeHasItsOwnDivider)
{
    ToneBrowserRig fixture;
    ASSERT_TRUE (fixture.tone.has_value());
    auto& tone = fixture.tone; auto& spy = fixture.spy; auto& rig = fixture.rig;
    SoundPresetSelComp browser (rig.state);
    browser.setSize (230, 48); // u = 2
    // Pure, distinct colours, so that one pixel tells which of the colour ids painted it.
    const juce::Colour body (0xffff0000), open (0xff00ff00), frame (0xff0000ff), text (0xffffffff);
    browser.setColour (100, text);
    browser.setColour (101, body);
    browser.setColour (102, open);
    browser.setColour (103, frame);
    ASSERT_TRUE (rig.settle());

    auto pixel = [&] (float ux, float uy)
    {
        // Takes a new snapshot at each call, so a change of theme or window shows without waiting
        // for a repaint. Positions are given in the browser's units and doubled for this size: the
        // divider at 84.5, 12 is read from pixel 169, 24.
        return browser.createComponentSnapshot (browser.getLocalBounds(), false, 1.0f).getPixelAt ((int) (ux * 2), (int) (uy * 2));
    };
    rig.state.theme = 2;
    EXPECT_EQ (pixel (90.0f, 20.0f), body) << "no window: the switch area is body";
    EXPECT_EQ (pixel (84.5f, 12.0f), frame) << "divider";

    browser.getSoundMenu().popupFinished (SoundPresetSelection::firstInitId);
    TestHelpers::runMessageLoop (20);
    ASSERT_NE (rig.host.getPluginWindow(), nullptr);
    EXPECT_EQ (pixel (90.0f, 20.0f), open) << "the window is open: the switch area is lit";
    EXPECT_EQ (pixel (40.0f, 20.0f), body) << "the drop-down's part stays body";

    rig.state.theme = 3;
    // The divider is one fifth opaque (0x33 of 0xff), so over pure green it comes out near red 11,
    // green 217, blue 16. The tolerance of 2 allows for rounding in the renderer.
    const auto divider = pixel (84.5f, 12.0f), expected = open.overlaidWith (juce::Colour (0x33373f51));
    EXPECT_NEAR (divider.getRed(), expected.getRed(), 2) << "theme 3 draws its own divider (0x33373f51) over the lit area";
    EXPECT_NEAR (divider.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (divider.getBlue(), expected.getBlue(), 2);

    // Closed through the host and not by a click, so the switch must follow the window itself and
    // not a memory of its own presses.
    rig.host.closePluginWindow (true);
    EXPECT_EQ (pixel (90.0f, 20.0f), body);
    ASSERT_TRUE (rig.settle());
}

TEST (SoundBrowser, ARightPressOnTheDropDownOpensOnlyTheActionsMenu)
{
    DialogSpy spy;
    BrowserRig rig;
    SoundTests::removeKnownPlugins();
    // The browser is placed in a visible desktop window because popup menus are positioned from
    // the screen position of their component.
    juce::Component window;
    window.setBounds (100, 100, 300, 80);
    SoundPresetSelComp browser (rig.state);
    window.addAndMakeVisible (browser);
    browser.setBounds (10, 10, 230, 48);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (rig.settle());

    auto& menu = browser.getSoundMenu();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // A real press would reach the drop-down and then its listeners by itself. Here both calls are
    // made by hand, so each side gets the event: the drop-down must ignore it and the browser must
    // answer it.
    menu.mouseDown (pressOn (menu, right).getEventRelativeTo (&menu));
    browser.mouseDown (pressOn (menu, right)); // the browser listens to its drop-down's presses
    TestHelpers::runMessageLoop (10); // the actions menu is posted (the editor host's pictures show it)
    EXPECT_FALSE (menu.isPopupActive()) << "the drop-down does not open on a right press";
    // Closes the posted actions menu before the browser goes out of scope, and the loop after it
    // lets the dismissal finish. Being dismissed must choose nothing, which the last two checks
    // confirm.
    juce::PopupMenu::dismissAllActiveMenus();
    TestHelpers::runMessageLoop (10);
    EXPECT_EQ (rig.host.getHostType(), HostManager::hostSampler);
    EXPECT_EQ (menu.getSelectedId(), -3);
}

// A restored sound whose instrument is gone (its file moved away; the list as scanned, edited
// to name it where nothing is, or without it): the selector names the kept sound, ticks no
// entry (neither "No Sound" nor the sampler, which is not that sound), and the help bar says
// that its instrument is missing; a save still writes the sound whole. The selector showed
// the sound's name while its menu and the help bar said "No Sound".
TEST (SoundMenu, ARestoredSoundWhoseInstrumentIsGoneIsShownAsMissingEverywhere)
{
    const auto built = SoundTests::toneFixtureVst3();
    ASSERT_TRUE (built.exists());
    // The test deletes the instrument later, so it works on a copy and leaves the built fixture
    // for the other tests. A VST3 plug-in is a folder here, hence the directory copy.
    const auto copy = TestHelpers::makeTempFolder ("gone-tone").getChildFile ("Tone Fixture.vst3");
    ASSERT_TRUE (built.copyDirectoryTo (copy));
    juce::VST3PluginFormat format;
    // Described from the copy, so that the path in the description, and in the state saved below,
    // is the one that will disappear.
    const auto tone = SoundTests::describe (format, copy.getFullPathName());
    ASSERT_TRUE (tone.has_value());
    juce::PluginDescription other; // so that no question about an empty list comes
    other.name = "Other Synth";
    other.pluginFormatName = "VST3";
    other.fileOrIdentifier = "/opt/elsewhere/Other Synth.vst3";
    other.uniqueId = 7;
    other.isInstrument = true;

    juce::MemoryBlock state;
    juce::ValueTree savedSound;
    {
        // A first session that hosts the copy and saves its state. It lives only in this block, so
        // its instance is gone before the plug-in's files are deleted.
        SoundTests::writeKnownPlugins ({ *tone, other });
        BrowserRig session;
        session.host.setPluginDescription (*tone);
        session.host.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (session.host.getHostType(), HostManager::hostPlugin);
        session.preset().setName ("Tone Fixture - Init");
        session.processor.getStateInformation (state);
    }
    copy.deleteRecursively();

    auto elsewhere = *tone;
    // The same plug-in by name and id, but at a path in a folder that was not created: being
    // listed is then not enough to load it.
    elsewhere.fileOrIdentifier = copy.getSiblingFile ("gone").getChildFile ("Tone Fixture.vst3").getFullPathName();
    struct Case { const char* label; juce::Array<juce::PluginDescription> list; };
    for (const auto& c : { Case { "listed as scanned, its file gone", { *tone, other } },
                           Case { "listed where nothing is", { elsewhere, other } },
                           Case { "neither listed nor present", { other } } })
    {
        SCOPED_TRACE (c.label);
        // The list is written before the rig is made and the state restored, so the search for the
        // instrument already meets this case's list.
        SoundTests::writeKnownPlugins (c.list);
        DialogSpy spy;
        BrowserRig rig;
        // Restored before the browser is built, so the browser has to find the missing state on
        // its own and cannot depend on being told of a change.
        rig.processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (rig.host.getMissingInstrumentName(), "Tone Fixture");

        SoundPresetSelComp browser (rig.state);
        ASSERT_TRUE (rig.settle());
        auto& menu = browser.getSoundMenu();
        EXPECT_EQ (menu.displayText, "Tone Fixture - Init");
        EXPECT_EQ (menu.getSelectedId(), 0) << "no entry ticked";
        const auto help = SoundPresetSelComp::missingInstrumentHelp ("Tone Fixture");
        EXPECT_EQ (browser.getHelpText(), help);
        EXPECT_EQ (browser.getSwitch().getHelpText(), help);

        // Saved again, the sound is the one restored; choosing a sound ends the missing state.
        juce::MemoryBlock saved;
        rig.processor.getStateInformation (saved);
        // Takes from a saved state only the element that holds the plug-in's state, searched depth
        // first, so that differences elsewhere in the state do not matter. It gives an empty text
        // when there is no such element.
        const auto sound = [] (const juce::MemoryBlock& block)
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            // A std::function and not a plain lambda, because the search calls itself by name for
            // the children.
            std::function<const juce::XmlElement* (const juce::XmlElement*)> find = [&] (const juce::XmlElement* e) -> const juce::XmlElement*
            {
                if (e == nullptr || e->hasAttribute ("pluginState"))
                    return e;
                for (auto* child : e->getChildIterator())
                    if (auto* found = find (child))
                        return found;
                return nullptr;
            };
            const auto* element = find (xml.get());
            return element != nullptr ? element->toString() : juce::String();
        };
        EXPECT_EQ (sound (saved), sound (state));
        // Two states without the element would both give an empty text and compare equal above;
        // this check makes sure that there was something to compare.
        EXPECT_TRUE (sound (saved).contains ("forwardingParameters")) << sound (saved);

        // The notification is synchronous, so the browser has handled the choice before the
        // checks. The missing name goes and the help text returns to the default, although the
        // instrument is still not there.
        menu.setSelectedId (-3, juce::sendNotificationSync);
        EXPECT_TRUE (rig.host.getMissingInstrumentName().isEmpty());
        EXPECT_EQ (menu.getSelectedId(), -3);
        EXPECT_EQ (browser.getHelpText(), juce::String (SoundPresetSelComp::defaultHelp));
        ASSERT_TRUE (rig.settle());
    }
}
