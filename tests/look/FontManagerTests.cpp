// The font cache: one typeface per embedded file, copies sized by the caller.
#include <gtest/gtest.h>
#include "base/ui/FontManager.h"

namespace
{
// Looks an embedded file up by name. The missing-font test also goes through here, so an unknown
// name has to come back as an entry that can still be passed on.
ResourceRegistry::Entry file (const char* name) { return ResourceRegistry::getInstance().getResource (ResourceName (name), ResourceNamespace ("BinaryData")); }
}

TEST (FontManager, OneFileGivesOneSharedTypefaceAndCopiesTakeTheirOwnHeights)
{
    const auto regular = file ("NimbusSanL-Regu.ttf");
    auto* manager = FontManager::getInstance();
    ASSERT_EQ (manager, FontManager::getInstance());

    const auto cached = manager->getFont (regular.data, regular.size);
    const auto at13 = getEmbeddedFont (regular, 13.0f);
    const auto at15 = getEmbeddedFont (regular.data, regular.size, 15.0f);
    // Sharing is judged by typeface pointer, not by name: the 13 and 15 high copies must point at
    // the very same loaded typeface.
    EXPECT_EQ (at13.getTypefacePtr(), at15.getTypefacePtr());
    EXPECT_EQ (at13.getTypefacePtr(), cached.getTypefacePtr());
    EXPECT_FLOAT_EQ (at13.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (at15.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (manager->getFont (regular.data, regular.size).getHeight(), cached.getHeight())
        << "sizing a copy leaves the cached font alone";
}

TEST (FontManager, TwoFilesGiveTwoTypefacesAndTheSizeMattersOnlyOnTheFirstRequest)
{
    const auto regular = file ("NimbusSanL-Regu.ttf"), bold = file ("NimbusSanL-Bold.ttf");
    const auto a = getEmbeddedFont (regular.data, regular.size);
    const auto b = getEmbeddedFont (bold.data, bold.size);
    EXPECT_NE (a.getTypefacePtr(), b.getTypefacePtr());
    // The bold file was already loaded two lines up, so a length of 1, far too short for a font
    // file, must still give that typeface. This check has to stay after the full-size request.
    EXPECT_EQ (getEmbeddedFont (bold.data, 1).getTypefacePtr(), b.getTypefacePtr());
}

TEST (FontManager, MissingFontDataGivesTheDefaultFontInsteadOfACrash)
{
    const auto missing = file ("NoSuchFont.ttf");
    const auto font = getEmbeddedFont (missing, 12.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font().getTypefaceName());
}

TEST (FontManager, HeightsBelowTheFrameworksMinimumAreRaised)
{
    // Asking for -1 gives 0.1, the smallest height juce::Font accepts.
    EXPECT_FLOAT_EQ (getNamedFont ("Roboto-Regular.ttf", -1.0f).getHeight(), 0.1f);
}
