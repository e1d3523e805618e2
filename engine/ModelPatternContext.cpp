#include "engine/ModelPatternContext.h"

namespace
{
    juce::int64 modificationTime (const juce::String& path)
    {
        // Only an absolute path: the framework reads one starting with '~' as a home folder.
        return path.startsWithChar ('/') ? juce::File (path).getLastModificationTime().toMilliseconds() : 0;
    }
}

PresetMark ModelPatternContext::getPresetMark() const
{
    auto& preset = model.patternPreset;
    PresetMark mark;
    {
        const juce::ScopedLock sl (preset.getInfo().getLock());
        mark.name = preset.getName();
        mark.file = preset.getCurrentFile();
        mark.modified = preset.isModified();
        mark.readOnly = preset.isReadOnly();
    }
    mark.fileTime = modificationTime (mark.file);
    return mark;
}

void ModelPatternContext::restorePresetMark (const PresetMark& mark)
{
    auto& preset = model.patternPreset;
    PresetMark now;
    {
        const juce::ScopedLock sl (preset.getInfo().getLock());
        now.name = preset.getName();
        now.file = preset.getCurrentFile();
    }

    // Within one preset's work the restored pattern counts as a change, as ever.
    if (mark.isSamePreset (now))
    {
        preset.setModified (true);
        return;
    }

    // Across a load the preset comes back as it stood; a file written since then no longer
    // holds this pattern, so the pattern differs from it.
    const bool fileChanged = mark.file.isNotEmpty() && modificationTime (mark.file) != mark.fileTime;
    {
        const juce::ScopedLock sl (preset.getInfo().getLock());
        preset.setName (mark.name);
        preset.setCurrentFile (mark.file);
        preset.getInfo().setReadOnly (mark.readOnly);
    }
    preset.setModified (mark.modified || fileChanged);
    preset.bumpChangeCounter();
}
