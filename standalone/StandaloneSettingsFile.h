#pragma once
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace QM::StandaloneSettingsFile
{
    /** The program's settings file: ~/.config/Quellmark/Tindral/Tindral.settings, the
        framework's properties XML, saved 3 s after a change and at the end. */
    juce::PropertiesFile::Options options();

    /** The settings kept in this file. A file the input guard refuses (damaged, of another
        kind, too deep or too large) is moved aside as "<name>.refused" (then ".refused.2"
        and so on, a few at most), refusedCopy (when given) tells where, and the settings
        start empty; a missing file starts empty too. Never null. */
    std::unique_ptr<juce::PropertiesFile> open (const juce::File& file, juce::File* refusedCopy = nullptr);
}
