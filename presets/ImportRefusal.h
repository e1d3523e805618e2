#pragma once
#include "PresetBase.h"

namespace ZB::Presets
{
    /** Why a file the musician chose to import was refused by a preset kind, in plain words
        that follow "was not imported: " ("it is larger than 64 MB, more than any preset").
        Asked only once the import has refused the file: it reads the file again to tell
        which guard refused it. `kindName` names the kind ("pattern preset"). */
    juce::String describeImportRefusal (const Base& kind, const juce::File& file, const juce::String& kindName);
}
