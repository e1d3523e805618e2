#include "engine/ModelPatternContext.h"
#include "platform/SettingsFiles.h"

namespace
{
    juce::int64 fileStamp (const juce::String& path)
    {
        // Only an absolute path: the framework reads one starting with '~' as a home folder.
        // The stamp tells apart two saves within one second, which a modification time in
        // whole seconds would not.
        return path.startsWithChar ('/') ? ZB::fileChangeStamp (juce::File (path)) : 0;
    }
}

PresetMark ModelPatternContext::getPresetMark() const
{
    auto& preset = model.patternPreset;
    PresetMark mark;
    {
        const juce::ScopedLock sl (preset.getInfo().getLock());
        const auto header = preset.getHeader();
        mark.name = header.name;
        mark.category = header.category;
        mark.readOnly = header.readOnly;
        mark.file = preset.getCurrentFile();
        mark.modified = preset.isModified();
    }
    mark.fileTime = fileStamp (mark.file);
    return mark;
}

void ModelPatternContext::restorePresetMark (const PresetMark& mark)
{
    auto& preset = model.patternPreset;
    {
        const juce::ScopedLock sl (preset.getInfo().getLock());
        auto header = preset.getHeader();
        const auto before = header;
        header.name = mark.name;
        header.category = mark.category;
        header.readOnly = mark.readOnly;
        if (header == before && preset.getCurrentFile() == mark.file)
            return;
        preset.getInfo().setHeader (header);
        preset.setCurrentFile (mark.file);
    }
    // Another preset is shown: the browsers refresh.
    preset.bumpChangeCounter();
}

void ModelPatternContext::setPatternModified (bool modified)
{
    model.patternPreset.setModified (modified);
}
