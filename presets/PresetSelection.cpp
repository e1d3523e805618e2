#include "PresetSelection.h"
#include "PresetTexts.h"
#include "platform/SafeXml.h"
#include <utility>

std::unique_ptr<ZB::Presets::Description> readPatternPresetDescription (const juce::File& file,
                                                                         const ZB::Presets::Base& preset)
{
    using namespace ZB::Presets;

    // Only as far as the header: the body is read, and judged, when the preset is loaded.
    const auto header = ZB::SafeXml::readChildAttributes (file, Texts::headerChild);
    if (! header || header->rootTag != Texts::rootType)
        return nullptr;

    // A bare record: a header without identification strings or version is refused, just as
    // loading the file would refuse it.
    auto description = std::make_unique<Description> (Description::bare());
    ZB::Serializing::AttributeLoader loader (header->attributes);
    description->reflect (loader);
    description->fileTime = header->modificationTime;

    if (! preset.accepts (*description))
        return nullptr;
    return description;
}

PresetSelection::PresetSelection (ZB::Presets::Base& p, ZB::Presets::Reader r)
    : preset (p), rootFolders (p.getRootFolders()), reader (std::move (r))
{
    if (! reader)
        reader = [this] (const juce::File& file) { return readPatternPresetDescription (file, preset); };
}

void PresetSelection::rebuild (const ZB::Presets::StopFunction& stop)
{
    rebuildRoots (stop, false);
}

bool PresetSelection::rebuildQuickPart (const ZB::Presets::StopFunction& stop)
{
    rebuildRoots (stop, true);
    return nextId > 0;
}

void PresetSelection::rebuildRoots (const ZB::Presets::StopFunction& stop, bool quickPartOnly)
{
    complete = false;
    selectedId = -4;
    trees.clear();
    menu.clear();
    nextId = 0;

    for (auto& root : rootFolders)
    {
        if (stop && stop())
            return;
        if (quickPartOnly && root.label != ZB::Presets::Texts::factoryLabel)
            continue;
        trees.emplace_back (&preset.getInfo(), root.folder, &nextId, &selectedId, &menu, &reader, stop);
    }

    // A stop inside the last tree leaves it partly built.
    complete = ! quickPartOnly && ! (stop && stop());
}

std::optional<ZB::Presets::Description> PresetSelection::findDescription (int id) const
{
    // Ids are unique in a listing: the first match is the only one.
    for (auto& tree : trees)
        if (auto* found = tree.find ([id] (const ZB::Presets::Description& d) { return d.id == id; }))
            return *found;
    return std::nullopt;
}

void PresetSelection::markCurrentFile()
{
    const auto current = preset.getCurrentFile();
    selectedId = -4;
    if (current.isEmpty())
        return;
    for (auto& tree : trees)
        if (auto* found = tree.find ([&current] (const ZB::Presets::Description& d) { return d.file == current; }))
        {
            selectedId = found->id;
            return;
        }
}

bool PresetSelection::selectPreset (int id)
{
    const int previousId = std::exchange (selectedId, id);

    const auto description = findDescription (id);
    if (! description)
    {
        // Nothing to load: the edits in the preset object stay marked as unsaved.
        preset.setCurrentFile ({});
        return true;
    }

    if (description->isComplete())
    {
        // The listing read only the header; the load reads and guards the whole file, and
        // a file it refuses (its body is bad, or it changed since the scan) changes nothing.
        if (! preset.loadFromFile (juce::File (description->file)))
        {
            selectedId = previousId;
            return false;
        }
        preset.setModified (false);
    }

    preset.setCurrentFile (description->file);
    return true;
}
