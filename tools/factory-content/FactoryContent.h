#pragma once
#include <juce_core/juce_core.h>

/** Writes the factory content through the program's own preset objects, so the files are
    always in the form the program reads. The folders are the ones the program looks in
    when its installed content lies in the content root. */
namespace FactoryContent
{
    struct Report
    {
        int written = 0;
        juce::StringArray errors;
    };

    /** The factory pattern presets, read-only, with the dice's "fromGUI" entries. */
    Report writePatternPresets (const juce::File& contentRoot);

    /** The sampler's factory sounds; the factory samples must already lie in the content
        root's sample folder. Message thread (the sampler loads each sample). */
    Report writeSamplerSounds (const juce::File& contentRoot);

    /** The element of a pattern-preset file that the dice reads, and its attribute. */
    inline constexpr const char* fromGuiTag = "fromGUI";
    inline constexpr const char* fromGuiAttribute = "value";
}
