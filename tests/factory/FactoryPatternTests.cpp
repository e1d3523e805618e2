// The factory pattern presets as the program meets them: the category folders the dice
// looks in, a roll in every category and time signature, every preset chosen from the
// browser and played, and factory files that are never saved over.
#include "FactoryFixture.h"
#include "patbrowser/BrowserRig.h"
#include "processor/HostingSupport.h"
#include "tools/factory-content/FactoryContent.h"
#include "platform/SafeXml.h"

using namespace BrowserTest;

namespace
{
    const char* const shortStrings = "Short Strings";

    /** A browser rig whose factory root holds the generated content and the samples. */
    struct FactoryRig : Rig
    {
        FactoryRig()
        {
            FactoryFixture::installInto (factoryRoot);
            FactoryFixture::content().getChildFile ("Samples").copyDirectoryTo (factoryRoot.getChildFile ("Samples"));
        }
    };

    juce::String fromGuiOf (const juce::File& file)
    {
        auto xml = ZB::SafeXml::parseFile (file);
        auto* entry = xml != nullptr ? xml->getChildByName (FactoryContent::fromGuiTag) : nullptr;
        return entry != nullptr ? entry->getStringAttribute (FactoryContent::fromGuiAttribute) : juce::String();
    }

    SequenceState loadPattern (const juce::File& file)
    {
        SequenceState pattern;
        Parameters parameters;
        VarnelPreset preset (pattern, parameters);
        EXPECT_TRUE (preset.loadPresetFile (file)) << file.getFullPathName();
        return pattern;
    }

    int playedSteps (const SequenceState& p)
    {
        return (p.noOfBarsIdx + 1) * SequenceState::timeSignatures[p.timeSigIdx].numerator;
    }

    /** The ids of every preset entry below a menu (depth first). */
    juce::Array<int> presetIdsBelow (const juce::PopupMenu& menu)
    {
        juce::Array<int> ids;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().subMenu == nullptr && it.getItem().itemID > 0)
                ids.add (it.getItem().itemID);
        return ids;
    }

    const juce::PopupMenu* subMenuNamed (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == text && it.getItem().subMenu != nullptr)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    /** The Short Strings sub-folder the dice looks for in a time signature: "Short Strings (7-8)". */
    juce::String timeSignatureFolder (int index)
    {
        const auto ts = SequenceState::timeSignatures[index];
        return juce::String (shortStrings) + " (" + juce::String (ts.numerator) + "-" + juce::String (ts.denominator) + ")";
    }

    void setTimeSignature (Rig& rig, int index)
    {
        rig.pattern.timeSigIdx = index;
        rig.model.timeSigNumerator = SequenceState::timeSignatures[index].numerator;
        rig.model.timeSigDenominator = SequenceState::timeSignatures[index].denominator;
    }
}

// Every dice category has a folder of at least eight read-only presets; Short Strings has one
// sub-folder of at least four per time signature of the top bar. Each file's "fromGUI" entry
// is what the roll expects: "0" for a 4/4 preset any roll may start from, else the index of the
// preset's own time signature.
TEST (FactoryPatterns, everyCategoryAndTimeSignatureHasPresetsTheRollCanUse)
{
    FactoryRig rig;
    const auto names = SequenceState::getTimeSignatureNames();

    for (const auto& category : PresetCategorySelComp::getCategoryNames())
    {
        SCOPED_TRACE (category.toStdString());
        const auto folder = rig.factory.getChildFile (category);
        ASSERT_TRUE (folder.isDirectory());
        const auto files = FactoryFixture::filesBelow (folder, VarnelPreset::extension);
        EXPECT_GE (files.size(), category == shortStrings ? 4 * names.size() : 8);

        for (const auto& file : files)
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            const auto header = ZB::Presets::Description::fromFile (file);
            ASSERT_TRUE (header.has_value());
            EXPECT_TRUE (header->readOnly);
            EXPECT_EQ (header->category, category);
            EXPECT_TRUE (rig.preset.accepts (*header));
            EXPECT_EQ (header->name.replaceCharacter ('/', '-'), file.getFileNameWithoutExtension());

            const auto pattern = loadPattern (file);
            EXPECT_EQ (pattern.randomiserType, category);
            EXPECT_LE (playedSteps (pattern), SequenceState::numSteps);
            int sounding = 0;
            for (int i = 0; i < playedSteps (pattern); ++i)
                sounding += pattern.steps[(size_t) i].shapeValue > 0 ? 1 : 0;
            EXPECT_GT (sounding, 0);

            const auto fromGui = fromGuiOf (file);
            if (pattern.timeSigIdx == 0)
                EXPECT_EQ (fromGui, "0");
            else
                EXPECT_EQ (fromGui, juce::String (pattern.timeSigIdx));
        }
    }

    for (int index = 0; index < names.size(); ++index)
    {
        const auto name = names[index];
        const auto folder = rig.factory.getChildFile (shortStrings).getChildFile (timeSignatureFolder (index));
        const auto files = FactoryFixture::filesBelow (folder, VarnelPreset::extension);
        EXPECT_GE (files.size(), 4) << name;
        for (const auto& file : files)
        {
            EXPECT_EQ (loadPattern (file).timeSigIdx, index) << file.getFileName();
            EXPECT_TRUE (ZB::Presets::Description::fromFile (file)->name.endsWith ("(" + name + ")"));
        }
    }
}

// The drop-down shows the factory's category folders at its top level, Short Strings with its
// time-signature folders inside.
TEST (FactoryPatterns, theMenuShowsTheCategorySubMenus)
{
    FactoryRig rig;
    auto& b = rig.openScanned();
    const auto& menu = *b.getPresetMenu().getRootMenu();

    for (const auto& category : PresetCategorySelComp::getCategoryNames())
    {
        const auto* sub = subMenuNamed (menu, category);
        ASSERT_NE (sub, nullptr) << category;
        EXPECT_GE (presetIdsBelow (*sub).size(), 8) << category;
    }

    const auto* strings = subMenuNamed (menu, shortStrings);
    ASSERT_NE (strings, nullptr);
    for (int index = 0; index < SequenceState::numTimeSignatures; ++index)
    {
        const auto* group = subMenuNamed (*strings, timeSignatureFolder (index));
        ASSERT_NE (group, nullptr) << index;
        EXPECT_GE (presetIdsBelow (*group).size(), 4) << index;
    }
}

// A roll in every category the dice rolls from presets and every time signature loads one of
// that category's presets (Short Strings: of its folder for the time signature) and leaves a
// pattern in the roll's time signature that plays something.
TEST (FactoryPatterns, theDiceRollsAPatternFromTheCategoryInEveryTimeSignature)
{
    FactoryRig rig;
    auto& b = rig.openScanned();
    const auto& menu = *b.getPresetMenu().getRootMenu();
    const auto names = SequenceState::getTimeSignatureNames();

    for (const auto& category : PresetCategorySelComp::getCategoryNames())
    {
        if (category == VarnPresetSelComp::plainRollCategory)
            continue;

        for (int index = 0; index < names.size(); ++index)
        {
            const auto* sub = subMenuNamed (menu, category);
            ASSERT_NE (sub, nullptr) << category;
            if (category == shortStrings)
                sub = subMenuNamed (*sub, timeSignatureFolder (index));
            ASSERT_NE (sub, nullptr) << names[index];
            const auto allowed = presetIdsBelow (*sub);

            for (std::uint64_t seed = 1; seed <= 3; ++seed)
            {
                SCOPED_TRACE ((category + " " + names[index] + " seed " + juce::String ((int) seed)).toStdString());
                rig.pattern.randomiserType = category;
                setTimeSignature (rig, index);
                rig.state.random.setSeed (seed);
                const int loadsBefore = rig.state.patternReplacedCounter.load();

                b.rollDice();

                EXPECT_EQ (rig.state.patternReplacedCounter.load(), loadsBefore + 1);
                EXPECT_TRUE (allowed.contains (b.getShownSelection().selectedId)) << b.getShownSelection().selectedId;
                EXPECT_EQ (rig.pattern.timeSigIdx, index);
                EXPECT_LE (playedSteps (rig.pattern), SequenceState::numSteps);
                int sounding = 0;
                for (int i = 0; i < playedSteps (rig.pattern); ++i)
                    sounding += rig.pattern.steps[(size_t) i].shapeValue > 0 ? 1 : 0;
                EXPECT_GT (sounding, 0);
            }
        }
    }
}

// Every factory preset, chosen in the drop-down, becomes the current read-only preset and
// plays through the engine and the sampler.
TEST (FactoryPatterns, everyPresetLoadsThroughTheBrowserAndPlays)
{
    FactoryRig rig;
    auto& b = rig.openScanned();
    auto& dropDown = b.getPresetMenu();
    const auto& factoryFolder = b.getFactoryFolder();
    int checked = 0;

    // Choosing an entry rebuilds the menu: the entries are taken first.
    std::vector<std::pair<int, juce::String>> entries;
    for (juce::PopupMenu::MenuItemIterator it (*dropDown.getRootMenu(), true); it.next();)
        if (it.getItem().subMenu == nullptr && it.getItem().itemID > 0)
            entries.emplace_back (it.getItem().itemID, it.getItem().text);

    for (const auto& [id, text] : entries)
    {
        const auto description = b.getShownSelection().findDescription (id);
        ASSERT_TRUE (description.has_value());
        if (! juce::File (description->file).isAChildOf (factoryFolder))
            continue;

        SCOPED_TRACE (text.toStdString());
        dropDown.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (rig.preset.getName(), text);
        EXPECT_EQ (rig.preset.getCurrentFile(), description->file);
        EXPECT_TRUE (rig.preset.isReadOnly());
        EXPECT_FALSE (rig.preset.isModified());

        HostingSupport::Run run;
        run.notes = { 48, 55, 60, 64 };
        run.length = 120000;
        const auto played = run.play (rig.processor);
        EXPECT_FALSE (HostingSupport::noteOnPositions (played).empty());
        EXPECT_GT (run.loudest, 0.001f) << "the sampler sounds the pattern";
        ++checked;
    }

    EXPECT_EQ (checked, FactoryFixture::filesBelow (factoryFolder, VarnelPreset::extension).size());
}

// A factory preset is never written: "Save" is disabled in both menus, a save asked for
// anyway asks for a new file, and its favourite copy is just as read-only.
TEST (FactoryPatterns, aFactoryPresetIsNeverSavedOver)
{
    FactoryRig rig;
    auto& b = rig.openScanned();
    rig.choose ("Bass Root Eighths");
    const juce::File file (rig.preset.getCurrentFile());
    ASSERT_TRUE (file.isAChildOf (rig.factory));
    const auto before = file.loadFileAsString();

    auto saveEnabled = [] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
            if (it.getItem().text == VarnPresetSelComp::saveText)
                return it.getItem().isEnabled;
        ADD_FAILURE() << "no Save entry";
        return true;
    };
    EXPECT_FALSE (saveEnabled (*b.getPresetMenu().getRootMenu()));
    EXPECT_FALSE (saveEnabled (b.getActionsMenu()));

    rig.preset.setModified (true);
    rig.nextChoice = juce::File();   // the chooser is cancelled
    b.savePreset();
    EXPECT_EQ (rig.chooserCalls, 1) << "a read-only preset is saved as a new file, never over its own";
    EXPECT_EQ (file.loadFileAsString(), before);

    // The star copies it into the favourites; chosen from there it is still read-only.
    b.toggleFavourite();
    ASSERT_TRUE (rig.rescan());
    const auto copy = rig.favourites.getChildFile (file.getFileName());
    ASSERT_TRUE (copy.existsAsFile());
    rig.preset.setCurrentFile (copy.getFullPathName());
    ASSERT_TRUE (rig.preset.loadPresetFile (copy));
    ASSERT_TRUE (rig.rescan());
    EXPECT_TRUE (rig.preset.isReadOnly());
    EXPECT_FALSE (saveEnabled (*b.getPresetMenu().getRootMenu()));

    // Removing the star points the preset back at the factory file.
    b.syncFavouriteFlag();
    b.toggleFavourite();
    EXPECT_FALSE (copy.exists());
    EXPECT_EQ (rig.preset.getCurrentFile(), file.getFullPathName());
    EXPECT_EQ (file.loadFileAsString(), before);
}
