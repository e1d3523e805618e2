#pragma once
#include <juce_core/juce_core.h>

namespace PluginScanner
{
    /** The 265 plug-in names and identifiers that a directory scan never tests, in their fixed order. */
    juce::StringArray makeDefaultBlacklist();
}
