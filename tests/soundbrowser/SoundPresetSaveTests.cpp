// Save-as in the sound browser asks before replacing the file it will really write and
// keeps the file inside the sound presets' user folder; SAVE reports what it cannot write
// and never writes factory content; an import keeps the dots inside a name.
#include "SoundBrowserRig.h"
#include "platform/PresetRoots.h"
#include "support/FileSizeLimit.h"
#include "support/LinkLoops.h"
#include <sys/stat.h>

using namespace SoundBrowserTests;

namespace
{
    /** A browser on the sampler, no instruments known, its first scan shown. */
    struct SoundPresetSave : ::testing::Test
    {
        DialogSpy spy;
        BrowserRig rig;
        std::unique_ptr<SoundPresetSelComp> browserOwner;
        SoundPresetSelComp* browser = nullptr;

        void SetUp() override
        {
            SoundTests::removeKnownPlugins();
            browserOwner = std::make_unique<SoundPresetSelComp> (rig.state);
            browser = browserOwner.get();
            ASSERT_TRUE (rig.settle());
        }
    };
}

TEST_F (SoundPresetSave, saveAsAsksBeforeReplacingTheFileItWillReallyWrite)
{
    auto& browser = *this->browser;

    const auto folder = browser.getTargetFolder();
    const auto existing = folder.getChildFile ("Bass." + juce::String (SoundPreset::fileExtension));
    folder.createDirectory();

    struct Case { const char* typed; int answer; bool replaced; };
    for (auto c : { Case { "Bass", 0, false }, Case { "Bass.TindralSound", 0, false }, Case { "Bass", 1, true } })
    {
        SCOPED_TRACE (juce::String (c.typed) + " " + juce::String (c.answer));
        ASSERT_TRUE (existing.replaceWithText ("kept"));
        spy.messages.clear();

        browser.saveAsNewPreset();
        spy.chooseFile (folder.getChildFile (c.typed));
        ASSERT_EQ (spy.countTitled (PresetBrowserBase::replaceTitle), 1);
        EXPECT_EQ (existing.loadFileAsString(), "kept") << "nothing written before the answer";
        spy.messages.back().answer (c.answer);
        EXPECT_EQ (existing.loadFileAsString() != "kept", c.replaced);
    }
}

TEST_F (SoundPresetSave, saveAsStaysInsideTheUserFolder)
{
    auto& browser = *this->browser;

    const auto user = browser.getUserFolder();
    const auto outside = user.getParentDirectory().getParentDirectory().getChildFile ("x.TindralSound");
    outside.deleteFile();

    browser.saveAsNewPreset();
    spy.chooseFile (user.getChildFile ("../../x"));
    EXPECT_FALSE (outside.exists());
    const auto written = user.getChildFile ("x.TindralSound");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (rig.preset().getCurrentFile(), written.getFullPathName());
    written.deleteFile();

    browser.saveAsNewPreset();
    spy.chooseFile (user.getChildFile ("   "));
    EXPECT_EQ (spy.countTitled (PresetBrowserBase::noNameTitle), 1);
}

TEST_F (SoundPresetSave, aFactorySoundIsNeverWrittenWhateverTheStateSays)
{
    auto& browser = *this->browser;
    auto& preset = rig.preset();
    const auto factoryRoot = TestHelpers::makeTempFolder ("soundfactory");
    const ZB::ScopedPresetRoots roots (factoryRoot, ZB::getUserRootFolder());
    const auto glass = preset.getRootFolder (ZB::Presets::Texts::factoryLabel)
                           .getChildFile ("Keys").getChildFile ("Glass." + juce::String (SoundPreset::fileExtension));
    ASSERT_TRUE (glass.getParentDirectory().createDirectory().wasOk());
    preset.setName ("Glass");
    ASSERT_TRUE (preset.saveToFile (glass, ZB::Presets::Texts::rootType));
    // As the run command leaves factory content: the file read-only, its folder writable.
    ASSERT_EQ (chmod (glass.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = glass.loadFileAsString();

    // What a project state may hold: the factory file named, the header's flag off.
    preset.setCurrentFile (glass.getFullPathName());
    preset.getInfo().setReadOnly (false);
    preset.setModified (true);
    browser.updateMenu();

    for (const auto* menu : { &browser.getActionsMenu(), static_cast<const juce::PopupMenu*> (browser.getSoundMenu().getRootMenu()) })
    {
        bool found = false;
        for (juce::PopupMenu::MenuItemIterator it (*menu, true); it.next();)
            if (it.getItem().text == SoundBrowserTexts::saveAction)
            {
                found = true;
                EXPECT_FALSE (it.getItem().isEnabled);
            }
        EXPECT_TRUE (found);
    }

    browser.savePreset();
    ASSERT_EQ (spy.fileRequests.size(), 1u) << "asked for a new file instead";
    spy.chooseFile ({});
    EXPECT_EQ (glass.loadFileAsString(), before);
    EXPECT_TRUE (preset.isModified());
}

// A link in the user folder to another project's folder (User/ext -> outside): what it leads
// to is read, never written. SAVE on a sound reached through it is offered and done as for a
// factory sound (a new file is asked for); a save-as into it lands in the user folder.
TEST_F (SoundPresetSave, noActionWritesWhatALinkOutOfTheUserFolderLeadsTo)
{
    auto& browser = *this->browser;
    auto& preset = rig.preset();
    const auto extension = juce::String (SoundPreset::fileExtension);
    const auto user = browser.getUserFolder();
    const auto outside = TestHelpers::makeTempFolder ("soundoutside");
    const auto pad = outside.getChildFile ("Pad." + extension);
    preset.setName ("Pad");
    ASSERT_TRUE (preset.saveToFile (pad, ZB::Presets::Texts::rootType));
    // Read-only by its mode, in a folder that may be written: a save renames over it.
    ASSERT_EQ (chmod (pad.getFullPathName().toRawUTF8(), 0444), 0);
    LinkLoops::Links links;
    ASSERT_TRUE (LinkLoops::link (outside.getFullPathName(), user.getChildFile ("ext"), links));
    const auto linkedPad = user.getChildFile ("ext").getChildFile (pad.getFileName());

    struct Case { const char* action; std::function<void()> act; std::function<void()> check; };
    const Case cases[] = {
        { "SAVE on a sound reached through the link",
          [&]
          {
              for (const auto* menu : { &browser.getActionsMenu(), static_cast<const juce::PopupMenu*> (browser.getSoundMenu().getRootMenu()) })
              {
                  bool found = false;
                  for (juce::PopupMenu::MenuItemIterator it (*menu, true); it.next();)
                      if (it.getItem().text == SoundBrowserTexts::saveAction)
                      {
                          found = true;
                          EXPECT_FALSE (it.getItem().isEnabled) << "offered as for a factory sound";
                      }
                  EXPECT_TRUE (found);
              }
              browser.savePreset();
              ASSERT_EQ (spy.fileRequests.size(), 1u) << "asked for a new file instead";
              spy.chooseFile ({});
          },
          [&] { EXPECT_TRUE (preset.isModified()); } },
        { "save-as into the linked folder",
          [&]
          {
              browser.saveAsNewPreset();
              spy.chooseFile (user.getChildFile ("ext").getChildFile ("New"));
          },
          [&]
          {
              const auto written = user.getChildFile ("New." + extension);
              EXPECT_TRUE (written.existsAsFile());
              written.deleteFile();
          } },
    };

    const auto before = LinkLoops::contentsOf (outside);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        spy.fileRequests.clear();
        // What choosing it from the menu, or a project state, leaves.
        ASSERT_TRUE (preset.loadPresetFile (linkedPad));
        preset.setCurrentFile (linkedPad.getFullPathName());
        preset.setModified (true);
        browser.updateMenu();

        c.act();
        EXPECT_EQ (LinkLoops::contentsOf (outside).joinIntoString ("\n"), before.joinIntoString ("\n"));
        c.check();
    }
    LinkLoops::remove (links);
}

// The chooser opens any folder. One of the user folder's own is where the sound preset goes;
// from anywhere else it goes to the top of the user folder, and the musician is told so and
// where it went. Nothing is written where the choice led.
TEST_F (SoundPresetSave, saveAsWritesInTheChosenFolderOfTheUserFolderOrSaysWhereItWent)
{
    auto& browser = *this->browser;
    const auto extension = juce::String (SoundPreset::fileExtension);
    const auto user = browser.getUserFolder();
    const auto elsewhere = TestHelpers::makeTempFolder ("soundelsewhere");
    ASSERT_TRUE (elsewhere.getChildFile ("Kept." + extension).replaceWithText ("kept"));
    ASSERT_TRUE (user.getChildFile ("Mine").createDirectory());
    LinkLoops::Links links;
    ASSERT_TRUE (LinkLoops::link (elsewhere.getFullPathName(), user.getChildFile ("ext"), links));

    struct Case { const char* label; juce::File chosen; juce::String written; bool told; };
    const Case cases[] = {
        { "a folder of the user folder", user.getChildFile ("Mine/New"), "Mine/New", false },
        { "a linked folder that leads out", user.getChildFile ("ext/New"), "New", true },
        { "the folder above", user.getParentDirectory().getChildFile ("New"), "New", true },
        { "the top of the file system", juce::File ("/New"), "New", true },
        { "a typed path elsewhere", elsewhere.getChildFile ("deep/New"), "New", true },
    };
    const auto elsewhereBefore = LinkLoops::contentsOf (elsewhere);
    const auto aboveBefore = LinkLoops::contentsOf (user.getParentDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        spy.messages.clear();
        browser.saveAsNewPreset();
        spy.chooseFile (c.chosen);

        const auto written = user.getChildFile (c.written + "." + extension);
        EXPECT_TRUE (written.existsAsFile()) << written.getFullPathName();
        ASSERT_EQ (spy.messages.size(), c.told ? 1u : 0u);
        if (c.told)
        {
            EXPECT_EQ (spy.messages[0].message.title, PresetBrowserBase::savedInUserFolderTitle);
            EXPECT_TRUE (spy.messages[0].message.text.contains ("Presets are saved in the user folder")) << spy.messages[0].message.text;
            EXPECT_TRUE (spy.messages[0].message.text.contains (written.getFullPathName())) << spy.messages[0].message.text;
        }
        EXPECT_EQ (LinkLoops::contentsOf (elsewhere).joinIntoString ("\n"), elsewhereBefore.joinIntoString ("\n"));
        EXPECT_EQ (LinkLoops::contentsOf (user.getParentDirectory()).joinIntoString ("\n"), aboveBefore.joinIntoString ("\n"));
        EXPECT_FALSE (juce::File ("/New." + extension).exists());
        written.deleteFile();
    }
    LinkLoops::remove (links);
}

TEST_F (SoundPresetSave, aSaveThatCannotWriteSaysSoAndKeepsTheFile)
{
    auto& browser = *this->browser;
    auto& preset = rig.preset();
    const auto kit = browser.getUserFolder().getChildFile ("Kit." + juce::String (SoundPreset::fileExtension));
    ASSERT_TRUE (preset.saveAs (kit));
    ASSERT_EQ (preset.getCurrentFile(), kit.getFullPathName());
    const auto before = kit.loadFileAsString();

    preset.setModified (true);
    {
        // A full disk: no file may grow past a few bytes.
        const TestHelpers::ScopedFileSizeLimit limit (16);
        browser.savePreset();
    }
    EXPECT_EQ (spy.countTitled (PresetBrowserBase::notSavedTitle), 1);
    EXPECT_TRUE (spy.fileRequests.empty());
    EXPECT_EQ (kit.loadFileAsString(), before);
    EXPECT_TRUE (preset.isModified());
}

TEST_F (SoundPresetSave, anImportedNameKeepsItsInnerDots)
{
    auto& browser = *this->browser;
    auto& preset = rig.preset();
    const auto outside = TestHelpers::makeTempFolder ("soundimport").getChildFile ("import." + juce::String (SoundPreset::fileExtension));

    for (const juce::String name : { "Mr. Bass", "Verse 1.1", "Verse 1.2", "Groove 1.5" })
    {
        SCOPED_TRACE (name);
        preset.setName (name);
        ASSERT_TRUE (preset.saveToFile (outside, ZB::Presets::Texts::rootType));
        preset.setName ("Other");

        browser.importPreset();
        spy.chooseFile (outside);
        EXPECT_EQ (preset.getName(), name);
        EXPECT_EQ (juce::File (preset.getCurrentFile()).getFileName(), name + "." + SoundPreset::fileExtension);
    }
}
