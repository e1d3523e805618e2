// The dice's rolls from factory presets, and the category box the dice steps through.
#include "editor/browsers/VarnPresetSelComp.h"
#include "engine/ProcessorModel.h"
#include "platform/FileNames.h"
#include "platform/SafeXml.h"

namespace
{
    // Compared exactly, case included, with the pattern's category in rollDice(), so it has to
    // match the spelling in getCategoryNames().
    const char* const shortStrings = "Short Strings";
    const char* const fromGuiTag = "fromGUI";

    bool containsText (const juce::String& text, const juce::String& key)
    {
        // An empty key matches any text, so an empty category accepts every submenu.
        return key.isEmpty() || text.contains (key);
    }

    /** The value of the first attribute of the root's first "fromGUI" child; empty when the
        file is missing, is no XML, or has no such entry. */
    juce::String fromGuiValue (const juce::File& file)
    {
        if (! file.existsAsFile())
            return {};
        auto xml = ZB::SafeXml::parseFile (file);
        if (xml == nullptr)
            return {};
        if (auto* entry = xml->getChildByName (fromGuiTag))
            return entry->getNumAttributes() > 0 ? entry->getAttributeValue (0) : juce::String();
        return {};
    }
}

void VarnPresetSelComp::onDiceRolled()
{
    if (editorState.pattern->randomiserType != plainRollCategory)
        rollDice();
}

// Goes through the top-level submenus whose text contains the category, ignoring case, and stops
// at the first one where pickFrom() finds entries. If there is none, the pattern stays as it is.
// Menu texts serve as folder names below factoryFolder, so the menu and the folders have to agree.
void VarnPresetSelComp::rollDice()
{
    const auto category = editorState.pattern->randomiserType;
    const auto lowerCategory = category.toLowerCase();
    const auto& model = *editorState.model;

    for (juce::PopupMenu::MenuItemIterator top (*presetMenu.getRootMenu(), false); top.next();)
    {
        const auto& entry = top.getItem();
        if (entry.subMenu == nullptr || ! containsText (entry.text.toLowerCase(), lowerCategory))
            continue;

        const auto folder = ZB::childOf (factoryFolder, entry.text);

        if (category == shortStrings)
        {
            // In 3/4 the key is "short strings (3-4)", and only groups whose text contains it are
            // tried.
            const auto key = lowerCategory + " (" + juce::String (model.timeSigNumerator.load()) + "-"
                           + juce::String (model.timeSigDenominator.load()) + ")";
            for (juce::PopupMenu::MenuItemIterator sub (*entry.subMenu, false); sub.next();)
            {
                const auto& group = sub.getItem();
                if (group.subMenu != nullptr && containsText (group.text.toLowerCase(), key)
                    && pickFrom (*group.subMenu, ZB::childOf (folder, group.text), FileRule::folderTimeSignature, 5))
                    return;
            }
        }
        else if (pickFrom (*entry.subMenu, folder, FileRule::plain, 9))
        {
            return;
        }
    }
}

// Reads one preset file per entry, from a random start to the end and then once more through the
// whole menu. The first file whose value equals the pattern's time signature index wins and has
// its steps randomised; otherwise the fallback in chosenId is used for a full roll. False means
// the menu had no entries, and the caller goes on to the next one.
bool VarnPresetSelComp::pickFrom (const juce::PopupMenu& menu, const juce::File& folder, FileRule rule, int replaceAbove)
{
    // These point into the menu, which must therefore stay unchanged during the search; each roll
    // below is followed at once by a return.
    std::vector<const juce::PopupMenu::Item*> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (! it.getItem().isSeparator)
            entries.push_back (&it.getItem());

    const int k = (int) entries.size();
    if (k == 0)
        return false;

    auto fileOf = [&] (const juce::String& text)
    {
        auto name = text.removeCharacters ("*");
        // With this rule "Rise (3/4)*" gives "Rise (3-4)" plus the extension; a slash before the
        // bracket is left in and refused below.
        if (rule == FileRule::folderTimeSignature && name.containsChar ('('))
            name = name.upToFirstOccurrenceOf ("(", false, false)
                 + name.fromFirstOccurrenceOf ("(", true, false).replaceCharacter ('/', '-');
        name << "." << VarnelPreset::extension;
        // An entry's text names a file of this folder, never a path elsewhere.
        if (name.containsChar ('/') || name.containsChar ('\\'))
            return juce::File();
        return ZB::childOf (folder, name);
    };

    auto& random = editorState.random;
    const auto timeSigText = juce::String (editorState.pattern->timeSigIdx);
    int chosenId = -1;
    int index = random.nextInt (k);   // start - 1
    // Counts visits as if the menu were written twice. With k = 5 and a start at index 3, j runs
    // from 4 to 10 and the visits are 3, 4, then 0 to 4.
    int j = index + 1;

    for (;;)
    {
        const auto& item = *entries[(size_t) index];
        const auto value = fromGuiValue (fileOf (item.text));

        // A value of "0" makes a fallback. The first one found is kept, and a later one replaces
        // it when a draw from 1 to 10 exceeds replaceAbove: 1 time in 10 for 9, 5 in 10 for 5.
        // Entries from the start onwards can be drawn twice.
        if (value == "0")
        {
            if (chosenId == -1)
                chosenId = item.itemID;
            else if (random.nextInt (10) + 1 > replaceAbove)
                chosenId = item.itemID;
        }

        // If the pattern's own index is 0, a "0" file matches here at once and is not just a
        // fallback.
        if (value == timeSigText)
        {
            randomiseStepsFromPreset (item.itemID);
            return true;
        }

        if (j == k)
        {
            index = 0;       // a second pass from the first entry
            ++j;
            continue;
        }

        if (j == 2 * k)
        {
            randomiseFromPreset (chosenId);
            return true;
        }

        ++j;
        ++index;
    }
}

void VarnPresetSelComp::randomiseFromPreset (int menuId) { randomiseFrom (menuId, false); }
void VarnPresetSelComp::randomiseStepsFromPreset (int menuId) { randomiseFrom (menuId, true); }

// Uses a preset as raw material for a roll and keeps the identity of the preset shown before. The
// load and the randomising run between the two locked scopes, not under the lock taken here.
void VarnPresetSelComp::randomiseFrom (int menuId, bool stepsOnly)
{
    auto& model = *editorState.model;
    auto& channel = model.channel;
    // Both are read before the load, so a full roll uses the time signature that was set when it
    // began.
    const int numerator = model.timeSigNumerator.load();
    const int denominator = model.timeSigDenominator.load();

    // The playing step is copied before the load replaces it. At -1 nothing is playing, and
    // savedStep keeps its earlier content.
    const int playing = model.currentStep.load();
    if (juce::isPositiveAndBelow (playing, SequenceState::numSteps))
    {
        const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
        editorState.savedStep = editorState.pattern->steps[(size_t) playing];
    }

    // The name and file from before the roll come back afterwards (the shown text would
    // carry the "!" and "*" marks into the name), and so does the read-only flag: the
    // factory preset rolled from must not make the musician's own preset unsaveable.
    savedCurrentFile = juce::File (juce::File::isAbsolutePath (preset.getCurrentFile()) ? preset.getCurrentFile() : juce::String());
    // Kept as text as well, so that an empty or relative path goes back exactly as it was.
    const auto savedPath = preset.getCurrentFile();
    const auto savedName = preset.getName();
    const bool savedReadOnly = preset.isReadOnly();

    editorState.beforePatternReplaced();
    getShownSelection().selectPreset (menuId);

    if (stepsOnly)
        editorState.randomiseSteps();
    else
        editorState.randomiseSequence (numerator, denominator);

    preset.setName (savedName);
    preset.setCurrentFile (savedPath);
    preset.getInfo().setReadOnly (savedReadOnly);
    // The restored name and file no longer match the rolled content, so the preset counts as
    // changed.
    preset.setModified (true);
    refreshState.exchange (presetRefreshRequested);

    {
        const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
        auto& pattern = *editorState.pattern;
        // Read again, since playback may have moved on during the load. If notes are held and the
        // new pattern has shape 0 at this step, the current step goes back to the first.
        const int step = model.currentStep.load();
        if (model.hasHeldNotes() && juce::isPositiveAndBelow (step, SequenceState::numSteps)
            && pattern.steps[(size_t) step].shapeValue == 0)
            model.currentStep.store (0);

        // A rolled pattern is new content at dynamics 0: each hit's dynamics side
        // follows its accents.
        pattern.updateAllAccents();
        // This needs the accents just recomputed above, not those from before the roll.
        for (auto& step : pattern.steps)
            step.takeDynamicsSidesFromAccents();
        pattern.dynamics = 0;
    }

    // Completes the beforePatternReplaced() call above, and runs once the writer lock has been
    // released.
    editorState.patternReplaced();
}

//==============================================================================
const juce::StringArray& PresetCategorySelComp::getCategoryNames()
{
    // The position gives the item ID, and the text itself is stored in the pattern and searched
    // for in the preset menu, so a changed spelling would no longer match either.
    static const juce::StringArray names { "Synth", "Bass", "Pad", "Lead", "Keys", "Short Strings", "Drums" };
    return names;
}

PresetCategorySelComp::PresetCategorySelComp (EditorState& state)
    : juce::ComboBox (juce::String()), editorState (state)
{
    clear (juce::sendNotificationAsync);
    const auto& names = getCategoryNames();
    // A ComboBox uses ID 0 for no selection, so IDs start at 1: "Synth" is 1 and "Drums" is 7.
    for (int i = 0; i < names.size(); ++i)
        addItem (names[i], i + 1);

    // An empty category selects the first entry. One that is not in the list leaves the box
    // unselected, and the pattern keeps it.
    const auto current = editorState.pattern->randomiserType;
    if (current.isEmpty())
        setSelectedId (1, juce::sendNotificationAsync);
    else if (const int index = names.indexOf (current); index >= 0)   // case matters
        setSelectedId (index + 1, juce::sendNotificationAsync);

    // The notifications above are asynchronous, so they arrive after this is set: a pattern with
    // an empty category has "Synth" written into it once the message loop runs.
    onChange = [this] { applyCategory(); };
}

void PresetCategorySelComp::applyCategory()
{
    // The text is empty while nothing is selected, and then the stored category must not be
    // overwritten.
    const auto text = getText();
    if (text.isEmpty())
        return;
    auto& channel = editorState.model->channel;
    const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
    editorState.pattern->randomiserType = text;
}
