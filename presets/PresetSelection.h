#pragma once
#include "PresetBase.h"
#include "PresetTree.h"

/** The description of a pattern-preset file when the preset accepts it: root "Tree", an
    "Info" header with the program's identification strings and a high enough version. */
std::unique_ptr<ZB::Presets::Description> readPatternPresetDescription (const juce::File& file,
                                                                         const ZB::Presets::Base& preset);

/** The browsing state of one preset kind: the scanned trees of its root folders, the popup
    menu they build, the selected id and the reader. The model keeps two per kind so that one
    is shown while a refresh thread rebuilds the other. */
class PresetSelection
{
public:
    /** Selected id -4, the preset's root folders, no trees; the reader defaults to the pattern kind's. */
    explicit PresetSelection (ZB::Presets::Base& preset, ZB::Presets::Reader reader = {});

    PresetSelection (const PresetSelection&) = delete;
    PresetSelection& operator= (const PresetSelection&) = delete;

    /** Rescans every root folder in order; ids restart at 1. */
    void rebuild (const ZB::Presets::StopFunction& stop);

    /** Rescans only the factory folders, which list quickly, so that their presets can be
        shown while the rest is listed; true when it found any. Their ids are the ones the
        full rebuild gives them, the factory folders coming first. */
    bool rebuildQuickPart (const ZB::Presets::StopFunction& stop);

    /** The last rebuild listed every root folder to its end. */
    bool hasCompleteListing() const noexcept { return complete; }

    /** Loads the preset behind the menu id into the preset object and makes its file the
        current file. An id no item has loads nothing and leaves no current file. False when
        the file could not be loaded (its body is refused, or it changed since the scan):
        then the preset, its current file and the selected id stay as they were. */
    bool selectPreset (int id);

    /** Selects the item of the preset's current file as it is now (-4 when no item has
        it). A scan marks the file that was current when it began; a preset chosen while
        it ran must not be replaced by that mark when the scan is shown. */
    void markCurrentFile();

    /** The description behind a menu id, if any item has it. */
    std::optional<ZB::Presets::Description> findDescription (int id) const;

    int nextId = 0;
    juce::PopupMenu menu;
    ZB::Presets::Base& preset;
    int selectedId = -4;
    ZB::Presets::RootFolders rootFolders;
    ZB::Presets::Reader reader;
    std::vector<ZB::Presets::Tree> trees;

private:
    void rebuildRoots (const ZB::Presets::StopFunction& stop, bool quickPartOnly);

    bool complete = false;
};
