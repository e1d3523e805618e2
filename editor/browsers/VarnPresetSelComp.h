#pragma once
#include "editor/shell/EditorContext.h"
#include "editor/browsers/PresetBrowserBase.h"
#include "base/events/ValueWatcher.h"
#include "presets/PresetSelection.h"
#include "presets/VarnelPreset.h"

/** The pattern-preset browser's drop-down: it paints only the current preset's name
    ("Default" reads "Init Preset", all in capitals); presses reach the browser, which
    opens the popup when they land in its menu zone. */
class PresetMenu : public BrowserDropDown
{
public:
    PresetMenu (const int* actionCount, const PresetSelectorMeasures& measures);

    void paint (juce::Graphics& g) override;

    /** The text paint draws for a drop-down text. */
    static juce::String displayText (const juce::String& text);

    /** The line paint draws: the display text, shortened with "..." to the name's box when
        too long, and then ending in the changed mark "*" still when the text carries it. */
    juce::String getDrawnLine() const;

    /** A text shortened to fit the width: its mark at the end ("*") outlasts the name. */
    static juce::String fitWithMark (const juce::String& text, const juce::Font& font, float width);

    const int* const actionCount;

private:
    juce::Rectangle<float> nameBox() const;
    juce::Font nameFont() const;

    const PresetSelectorMeasures& measures;
};

/** The pattern-preset browser of the top bar: the current pattern preset's name in a
    drop-down, arrows to the previous and next preset, a favourite mark, an actions menu
    on a right click, and a background rescan of the preset folders on a thread of its
    own. It also answers the dice: a roll loads a random factory preset of the pattern's
    category and lets the randomiser build a new pattern from it. All its measures are
    fractions of its width, taken from the edition. */
class VarnPresetSelComp : public PresetBrowserBase
{
public:
    explicit VarnPresetSelComp (EditorState& editorState,
                                const PresetSelectorMeasures& measures = EditorEdition::instrument().presetSelector);
    ~VarnPresetSelComp() override;

    static constexpr const char* threadName = "rPresetBackgroundRefresh";
    static constexpr const char* initText = "INIT PRESET";
    static constexpr const char* refreshText = "Refresh Varnel Presets";
    static constexpr const char* openFolderText = "Open User Presets Folder";
    static constexpr const char* saveText = "Save";
    static constexpr const char* saveAsText = "Save as a new Varnel Preset";
    static constexpr const char* importText = "Import Varnel Preset";
    /** The category for which the dice rolls a new pattern without a preset (the grid's roll). */
    static constexpr const char* plainRollCategory = "Synth";

    // -- Browsing -----------------------------------------------------------------
    void updateMenu() override;
    void syncFavouriteFlag();
    bool ensureFavouritesFolder();
    bool ensureUserFolder();
    void toggleFavourite();
    void selectPrevious();
    void selectNext();

    // -- Menu and actions ---------------------------------------------------------
    void rebuildMenu (PresetSelection& selection);
    void buildActionsMenu();
    void updateDisplayedName() override;
    void selectChosenPreset();
    void initPreset();
    void resetSequence();
    void savePreset();
    /** Asks for a file and saves there; `afterwards` runs once the chooser closed (also when cancelled). */
    void saveAsNewPreset (std::function<void()> afterwards = {});
    void importPreset (std::function<void()> afterwards = {});
    /** False when the preset could not be written there. */
    bool saveIntoUserFolder();
    juce::File getTargetFile() const;
    juce::File findPresetFiles() const;

    // -- Dice ---------------------------------------------------------------------
    void onDiceRolled();
    void rollDice();
    void randomiseFromPreset (int menuId);
    void randomiseStepsFromPreset (int menuId);

    // -- For the panel and tests --------------------------------------------------
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }
    PresetSelection& getShownSelection() noexcept;
    bool isInFavourites() const noexcept { return inFavourites; }
    int getPressedArrow() const noexcept { return pressedArrow; }
    int getActionCount() const noexcept { return actionCount; }
    const juce::File& getUserFolder() const noexcept { return userFolder; }
    const juce::File& getFactoryFolder() const noexcept { return factoryFolder; }
    const juce::File& getFavouritesFolder() const noexcept { return favouritesFolder; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    enum class FileRule { folderTimeSignature, plain };
    enum class Decision { none, steps, whole };

    void stepPreset (bool forward);
    void finishFavouriteToggle();
    void addActionEntries (juce::PopupMenu& menu, bool fromDropDown);
    bool pickFrom (const juce::PopupMenu& menu, const juce::File& folder, FileRule rule, int replaceAbove);
    void randomiseFrom (int menuId, bool stepsOnly);
    juce::String currentFileName() const;
    /** The current file when it is an absolute path, else none. */
    juce::File currentFileOrNone() const;
    /** The preset a favourite copy stands for; none when that cannot be told. */
    juce::File originalOf (const juce::File& favourite) const;
    /** Writes the preset to the file; the favourite that stands for the file follows. */
    bool writePreset (const juce::File& file);
    void applyLoadedPattern (bool dropSelection);

    const PresetSelectorMeasures& measures;
    VarnelPreset& preset;
    PresetSelection& firstSelection;
    PresetSelection& secondSelection;

    int actionCount = 0;
    PresetMenu presetMenu;
    juce::Path previousIcon, nextIcon, favouriteIcon;
    int pressedArrow = 0;
    bool inFavourites = false;
    juce::File savedCurrentFile, restoredFile;
    juce::File userFolder, factoryFolder, favouritesFolder;

    ValueWatcher<std::atomic<int>> changeWatcher;
    ValueWatcher<int> diceWatcher;

    JUCE_DECLARE_NON_COPYABLE (VarnPresetSelComp)
};

/** The dice's invisible category box: seven category names; a choice writes the name
    into the working pattern's randomiser category (no publish, no modified mark). */
class PresetCategorySelComp : public juce::ComboBox
{
public:
    explicit PresetCategorySelComp (EditorState& editorState);

    static const juce::StringArray& getCategoryNames();

    void applyCategory();

private:
    EditorState& editorState;
};
