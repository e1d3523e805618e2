/*
 * Feeds strings to ZB::Version and checks the three numbers parsed, the text printed back and the
 * comparison operators.
 */
#include "base/Version.h"
#include <gtest/gtest.h>

TEST (Version, parsesLikeAtoiPerDottedPart)
{
    struct Case { const char* text; int major, minor, patch; const char* printed; };
    // Each part stops at its first non-digit, so "2beta" gives 2 and "x" gives 0; a leading space
    // or sign is accepted, and a fourth part is dropped.
    const Case cases[] = {
        { "1.2.3", 1, 2, 3, "1.2.3" },
        { "2", 2, 0, 0, "2.0.0" },
        { "", 0, 0, 0, "0.0.0" },
        { "1..3", 1, 0, 3, "1.0.3" },
        { "1.2.3.4", 1, 2, 3, "1.2.3" },
        { "1.2beta.3", 1, 2, 3, "1.2.3" },
        { " -4.+5.x", -4, 5, 0, "-4.5.0" },
    };
    for (const auto& c : cases)
    {
        ZB::Version v (juce::String (c.text));
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
        EXPECT_EQ (v.toString(), juce::String (c.printed)) << c.text;
    }
}

TEST (Version, comparesPartsAsNumbers)
{
    // Compared as text, "0.10.0" would sort below "0.9.9"; as numbers, 10 beats 9.
    EXPECT_TRUE (ZB::Version ("0.10.0") >= ZB::Version ("0.9.9"));
    EXPECT_FALSE (ZB::Version ("0.4.0") >= ZB::Version ("0.4.1"));
    EXPECT_TRUE (ZB::Version ("0.2.2") >= ZB::Version ("0.2.2"));
    // Missing parts count as zero.
    EXPECT_TRUE (ZB::Version ("1.0.0") == ZB::Version ("1"));
    EXPECT_TRUE (ZB::Version ("1.0.0") != ZB::Version ("1.0.1"));
    EXPECT_TRUE (ZB::Version ("1.0.0") < ZB::Version ("1.0.1"));
}
