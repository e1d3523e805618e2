#pragma once
#include <juce_core/juce_core.h>

/** The factory content as the run command installs it (samples, pattern presets, sampler
    sounds), generated once per test program into a temporary folder. */
namespace FactoryFixture
{
    /** The generated content folder; a failed generation is reported as a test failure. */
    const juce::File& content();

    /** Copies the generated presets into a test's factory root; the sampler sounds keep
        naming the samples of the generated folder. */
    void installInto (const juce::File& factoryRoot);

    /** The files with this extension below a folder, sorted by path. */
    juce::Array<juce::File> filesBelow (const juce::File& folder, const juce::String& extension);
}
