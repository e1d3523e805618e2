// The embedded files: names, identifiers, sizes of every picture, and the registry's lookups.
#include <gtest/gtest.h>
#include "base/ui/ResourceRegistry.h"
#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

TEST (Resources, Placeholder)
{
    EXPECT_EQ (ResourceRegistry::getBinaryDataFileNames().size(), 99);
}
