#include "PresetSelection.h"
#include "PresetTexts.h"
#include "platform/SafeXml.h"

std::unique_ptr<ZB::Presets::Description> readPatternPresetDescription (const juce::File& file,
                                                                         const ZB::Presets::Base& preset)
{
    using namespace ZB::Presets;

    auto xml = ZB::SafeXml::parseFile (file);
    if (xml == nullptr || xml->getTagName() != Texts::rootType)
        return nullptr;

    auto* info = xml->getChildByName (Texts::headerChild);
    if (info == nullptr)
        return nullptr;

    // A bare record: a header without identification strings or version is refused, just as
    // loading the file would refuse it.
    auto description = std::make_unique<Description> (Description::bare());
    ZB::Serializing::TreeLoader loader (juce::ValueTree::fromXml (*info));
    description->reflect (loader);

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
    selectedId = -4;
    trees.clear();
    menu.clear();
    nextId = 0;

    for (auto& root : rootFolders)
    {
        if (stop && stop())
            return;
        trees.emplace_back (&preset.getInfo(), root.folder, &nextId, &selectedId, &menu, &reader, stop);
    }
}

std::optional<ZB::Presets::Description> PresetSelection::findDescription (int id) const
{
    for (auto& tree : trees)
        for (auto& description : tree.getAllDescriptions())
            if (description.id == id)
                return description;
    return std::nullopt;
}

void PresetSelection::markCurrentFile()
{
    const auto current = preset.getCurrentFile();
    selectedId = -4;
    if (current.isEmpty())
        return;
    for (auto& tree : trees)
        for (auto& description : tree.getAllDescriptions())
            if (description.file == current)
            {
                selectedId = description.id;
                return;
            }
}

void PresetSelection::selectPreset (int id)
{
    selectedId = id;

    const auto description = findDescription (id);
    if (! description)
    {
        // Nothing to load: the edits in the preset object stay marked as unsaved.
        preset.setCurrentFile ({});
        return;
    }

    if (description->isComplete() && preset.loadFromFile (juce::File (description->file)))
        preset.setModified (false);

    preset.setCurrentFile (description->file);
}
