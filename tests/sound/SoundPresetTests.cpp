/*
 * Tests what a sound preset writes to a file and to the plug-in state, how its bank folder is
 * named, and how the menu of presets is built. A SoundPreset works on a host manager, so loading
 * one changes that manager's sound source. SoundPresetSelection joins the manager's known plug-ins
 * with the preset files found in the factory and user roots, which the fixture points into a
 * temporary folder. The menu tests depend on an order: write the settings file, reload the known
 * list, then rebuild the menu.
 */
#include "HostManagerRig.h"
#include "platform/PresetRoots.h"
#include "presets/PresetTexts.h"
#include "presets/SoundPresetSelection.h"
#include <gtest/gtest.h>

using namespace SoundTests;
namespace Texts = ZB::Presets::Texts;

namespace
{
    struct Presets : ::testing::Test
    {
        juce::File root = TestHelpers::makeTempFolder ("sounds");
        // Built from root, so it has to be declared after it: members are initialised in the order
        // of their declaration.
        ZB::ScopedPresetRoots roots { root.getChildFile ("factory"), root.getChildFile ("user") };

        void SetUp() override { removeKnownPlugins(); }
        void TearDown() override { removeKnownPlugins(); }

        // The file needs no real content but has to exist, because a plug-in whose file is gone
        // gets no entry in the menu.
        static juce::PluginDescription plugin (const juce::String& name, const juce::String& maker, int id, const juce::File& file)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("not really a plug-in");
            juce::PluginDescription d;
            d.name = d.descriptiveName = name;
            d.manufacturerName = maker;
            d.pluginFormatName = "VST";
            d.fileOrIdentifier = file.getFullPathName();
            d.uniqueId = id;
            d.isInstrument = true;
            return d;
        }

        /** A sound-preset file as another build or another user could have written it. */
        static void writePreset (const juce::File& file, const juce::String& name, const juce::String& identifier,
                                 const juce::String& version = "1.0.0", const juce::String& product = Texts::idB)
        {
            // Built by hand and not saved through SoundPreset, so that a test can choose a
            // version, product or identifier that keeps the preset out of the menu.
            juce::XmlElement tree (Texts::rootType);
            auto* info = tree.createNewChildElement (Texts::headerChild);
            info->setAttribute (Texts::nameKey, name);
            info->setAttribute (Texts::categoryKey, "User");
            info->setAttribute (Texts::idBKey, product);
            info->setAttribute (Texts::versionKey, version);
            info->setAttribute (Texts::idAKey, Texts::idA);
            info->setAttribute (Texts::readOnlyKey, "0");
            tree.createNewChildElement (SoundPreset::bodyChild)->setAttribute ("identifierString", identifier);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (tree.toString()));
        }

        static juce::StringArray itemTexts (const juce::PopupMenu& menu)
        {
            juce::StringArray texts;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                texts.add (it.getItem().text);
            return texts;
        }

        // The pointer belongs to the given menu and is valid only while that menu is unchanged. It
        // is null for an unknown text and for an item without a sub-menu.
        static const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().subMenu.get();
            return nullptr;
        }
    };
}

TEST_F (Presets, bankFolderNamesStayOneComponentBelowTheRoot)
{
    struct Case { const char* in; const char* out; };
    // Separators become underscores, while the colon, the quotes and the outer dots are dropped,
    // so "../.." leaves just "_". When nothing remains of a name, the folder is called Unknown.
    for (auto c : { Case { "Acme", "Acme" }, Case { "../..", "_" }, Case { "a/b\\c", "a_b_c" },
                     Case { "", "Unknown" }, Case { " . ", "Unknown" }, Case { "Name: \"x\"", "Name x" } })
        EXPECT_EQ (makeBankFolderComponent (c.in), c.out) << c.in;

    juce::PluginDescription d;
    d.manufacturerName = "../../etc";
    d.name = "../passwd";
    d.pluginFormatName = "VST";
    const auto bank = getBankFolderName (d);
    // Maker and plug-in each give one folder level. Slashes inside either name must not add a
    // third, and the dots must not lead out of the user root.
    EXPECT_EQ (juce::StringArray::fromTokens (bank, "/", "").size(), 2) << bank;
    const auto base = root.getChildFile ("user");
    EXPECT_TRUE (base.getChildFile (bank).isAChildOf (base)) << bank;
}

TEST_F (Presets, aPresetFileLeavesOutTheWindowKeysThePluginStateKeepsThem)
{
    HostRig rig;
    SoundPreset preset (rig.manager);
    rig.manager.savedPluginWindowPosX = 55;

    const auto file = root.getChildFile ("one." + juce::String (SoundPreset::fileExtension));
    ASSERT_TRUE (preset.saveToFile (file));
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    auto* body = xml->getChildByName (SoundPreset::bodyChild);
    ASSERT_NE (body, nullptr);
    // A preset file carries no window keys, so loading one leaves the window settings of the
    // running instrument as they are.
    EXPECT_FALSE (body->hasAttribute ("savedPluginWindowPosX"));
    EXPECT_FALSE (body->hasAttribute ("hostedPluginWindowLastOpenState"));
    EXPECT_TRUE (body->hasAttribute ("hostType"));

    // Calling reflect with a plain TreeSaver takes the path of the plug-in state, where the same
    // keys are present.
    ZB::Serializing::TreeSaver saver ("TindralSoundPreset");
    preset.reflect (saver);
    const auto body2 = saver.tree.getChildWithName (SoundPreset::bodyChild);
    EXPECT_EQ ((int) body2["savedPluginWindowPosX"], 55);
    EXPECT_TRUE (body2.hasProperty ("hostedPluginWindowLastOpenState"));
    EXPECT_TRUE (saver.tree.hasProperty (SoundPreset::pluginInitKey));
}

TEST_F (Presets, thePluginStateCarriesThePluginInitFlagAndOldStatesKeepTheSource)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    writeKnownPlugins ({ *fixture });

    juce::ValueTree state;
    {
        HostRig rig;
        SoundPreset preset (rig.manager);
        ASSERT_TRUE (rig.choose (*fixture));
        preset.isPluginInit = true;
        ZB::Serializing::TreeSaver saver ("TindralSoundPreset");
        preset.reflect (saver);
        state = saver.tree;
    }

    {
        HostRig rig;
        SoundPreset preset (rig.manager);
        ZB::Serializing::TreeLoader loader (state);
        preset.reflect (loader);
        EXPECT_TRUE (preset.isPluginInit.load());
        EXPECT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
    }

    // Assigning a ValueTree shares its data, so without createCopy the older version set below
    // would appear in state as well.
    auto old = state.createCopy();
    old.getChildWithName (Texts::stateChild).setProperty (Texts::versionKey, "0.2.1", nullptr);
    {
        HostRig rig;
        SoundPreset preset (rig.manager);
        ZB::Serializing::TreeLoader loader (old);
        preset.reflect (loader);
        EXPECT_TRUE (preset.isPluginInit.load());
        // With version 0.2.1 the init flag is still read, but the hosted plug-in is not: the new
        // manager stays on the sampler it started with.
        EXPECT_EQ (rig.manager.getHostType(), HostManager::hostSampler);
    }
}

TEST_F (Presets, aSoundPresetFileSwitchesTheSoundSource)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    writeKnownPlugins ({ *fixture });
    const auto file = root.getChildFile ("tone." + juce::String (SoundPreset::fileExtension));
    {
        HostRig rig;
        SoundPreset preset (rig.manager);
        ASSERT_TRUE (rig.choose (*fixture));
        ASSERT_TRUE (preset.saveToFile (file));
    }
    HostRig rig;
    SoundPreset preset (rig.manager);
    // Set beforehand so that a window state taken from the file would show up as a change.
    rig.manager.hostedPluginWindowLastOpenState = false;
    ASSERT_TRUE (preset.loadPresetFile (file));
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
    EXPECT_FALSE (rig.manager.hostedPluginWindowLastOpenState);
}

TEST_F (Presets, banksGroupByManufacturerAndListOnlyLoadablePresetsOfTheirPlugin)
{
    const auto a = plugin ("A", "X", 0x10, root.getChildFile ("bin/a.so"));
    const auto b = plugin ("B", "Y", 0x20, root.getChildFile ("bin/b.so"));
    const auto c = plugin ("C", "X", 0x30, root.getChildFile ("bin/c.so"));
    // Has the same unique id as A but another maker, so the id alone cannot tell the two apart.
    auto twin = plugin ("A2", "Z", 0x10, root.getChildFile ("bin/a2.so"));
    writeKnownPlugins ({ a, b, c, twin });

    HostRig rig;
    // Loads the list at once; otherwise it would arrive later through the message loop and the
    // menu would be built without plug-ins.
    ASSERT_TRUE (rig.manager.knownPlugins.reloadIfChanged());
    SoundPreset preset (rig.manager);
    const auto ext = "." + juce::String (SoundPreset::fileExtension);
    const auto factoryA = preset.getRootFolder (Texts::factoryLabel).getChildFile (getBankFolderName (a));
    const auto userA = preset.getRootFolder (Texts::userLabel).getChildFile (getBankFolderName (a));
    writePreset (factoryA.getChildFile ("Fac" + ext), "Fac", "VST-A-10");
    // The name part of the identifier is not compared: the id 10, the hex form of 0x10, is enough
    // to make this a preset of A.
    writePreset (userA.getChildFile ("Mine" + ext), "Mine", "VST-whatever-10");
    // Lies in A's folder but names B's id, so it is left out. The two after it have the right id
    // and fail on the version and the product.
    writePreset (userA.getChildFile ("Other" + ext), "Other", "VST-B-20");
    writePreset (userA.getChildFile ("Old" + ext), "Old", "VST-A-10", "0.2.1");
    writePreset (userA.getChildFile ("Foreign" + ext), "Foreign", "VST-A-10", "1.0.0", "Elsewhere");

    SoundPresetSelection selection (preset, rig.manager.knownPlugins);
    selection.rebuild ([] { return false; });

    // Known plug-ins come sorted by name: A, A2, B, C.
    EXPECT_EQ (itemTexts (selection.menu).joinIntoString (","), "X,Z,Y");
    auto* x = subMenu (selection.menu, "X");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (itemTexts (*x).joinIntoString (","), "A (VST),C (VST)");
    auto* bankA = subMenu (*x, "A (VST)");
    ASSERT_NE (bankA, nullptr);
    // Factory presets come before user presets, and the init entry closes the bank.
    EXPECT_EQ (itemTexts (*bankA).joinIntoString (","), "Fac,Mine,Init Preset");
    // Counts the two listed presets, Fac and Mine. Init entries do not use it, they have an id
    // range of their own.
    EXPECT_EQ (selection.nextId, 2);

    // The twin shares the unique id but has a folder of its own, still empty.
    auto* z = subMenu (selection.menu, "Z");
    ASSERT_NE (z, nullptr);
    EXPECT_EQ (itemTexts (*subMenu (*z, "A2 (VST)")).joinIntoString (","), "Init Preset");

    // Every usable plug-in got its folders in both roots.
    EXPECT_TRUE (preset.getRootFolder (Texts::userLabel).getChildFile (getBankFolderName (c)).isDirectory());
}

TEST_F (Presets, initIdsFollowListPositionsAndThePluginInitIsSelected)
{
    auto gone = plugin ("A", "X", 0x10, root.getChildFile ("bin/a.so"));
    const auto b = plugin ("B", "Y", 0x20, root.getChildFile ("bin/b.so"));
    // Removes the file but not the list entry, so A keeps position 0 in the known list although
    // the menu no longer shows it.
    juce::File (gone.fileOrIdentifier).deleteFile();
    writeKnownPlugins ({ gone, b });

    HostRig rig;
    ASSERT_TRUE (rig.manager.knownPlugins.reloadIfChanged());
    SoundPreset preset (rig.manager);
    rig.manager.setPluginDescription (b);
    preset.isPluginInit = true;

    SoundPresetSelection selection (preset, rig.manager.knownPlugins);
    selection.rebuild ({});
    EXPECT_EQ (itemTexts (selection.menu).joinIntoString (","), "Y");
    // B is the first plug-in in the menu but sits at position 1 of the list, and the id follows
    // the list: firstInitId + 1. Numbering the visible entries would give firstInitId and point at
    // A.
    EXPECT_EQ (selection.selectedId, SoundPresetSelection::firstInitId + 1);

    SoundPresetSelection empty (preset, rig.manager.knownPlugins);
    writeKnownPlugins ({});
    // The menu works from the list in memory, so the emptied file takes effect only after this
    // reload.
    ASSERT_TRUE (rig.manager.knownPlugins.reloadIfChanged());
    empty.rebuild ({});
    EXPECT_EQ (empty.menu.getNumItems(), 0);
    EXPECT_EQ (empty.nextId, 0);
    EXPECT_EQ (empty.selectedId, -4);
}

TEST_F (Presets, choosingAListedPresetLoadsItsSound)
{
    auto fixture = toneFixtureDescription();
    ASSERT_TRUE (fixture);
    writeKnownPlugins ({ *fixture });

    HostRig rig;
    ASSERT_TRUE (rig.manager.knownPlugins.reloadIfChanged());
    SoundPreset preset (rig.manager);
    ASSERT_TRUE (rig.choose (*fixture));
    const auto folder = preset.getRootFolder (Texts::userLabel).getChildFile (getBankFolderName (*fixture));
    folder.createDirectory();
    preset.setName ("Tone");
    ASSERT_TRUE (preset.saveToFile (folder.getChildFile ("Tone." + juce::String (SoundPreset::fileExtension))));
    // Moves away from the hosted plug-in, so that finding it again at the end can only be the work
    // of the loaded preset.
    rig.manager.setHostType (HostManager::hostNone);

    SoundPresetSelection selection (preset, rig.manager.knownPlugins);
    selection.rebuild ({});
    ASSERT_EQ (selection.nextId, 1);
    // Preset ids start at 1 and nextId holds the last one given, so with a single preset found
    // both are 1.
    selection.selectPreset (1);
    EXPECT_EQ (rig.manager.getHostType(), HostManager::hostPlugin);
    EXPECT_TRUE (preset.getCurrentFile().endsWith ("Tone." + juce::String (SoundPreset::fileExtension)));
}
