// Blocks kept as Base64 text are decoded only when the size they claim is plain and fits
// their characters: the framework's own reader allocates any size it is told first.
#include "platform/SafeBase64.h"
#include <gtest/gtest.h>

TEST (SafeBase64, aBlockComesBackOnlyWhenItsSizeIsPlainAndFitsItsCharacters)
{
    juce::MemoryBlock original ("a state of seventeen", 17);
    const auto encoded = original.toBase64Encoding();

    struct Case { const char* name; juce::String text; bool decoded; };
    const Case cases[] = {
        { "as the framework writes it", encoded, true },
        { "empty", "0.", true },
        { "no size", encoded.fromFirstOccurrenceOf (".", true, false), false },
        { "no dot", "AAAA", false },
        { "a negative size", "-4880." + encoded.fromFirstOccurrenceOf (".", false, false), false },
        { "a signed size", "+17." + encoded.fromFirstOccurrenceOf (".", false, false), false },
        { "more than its characters hold", "4000000000." + encoded.fromFirstOccurrenceOf (".", false, false), false },
        { "one byte more than they hold", "18." + encoded.fromFirstOccurrenceOf (".", false, false), false },
        { "more digits than any size has", "0000000000000000001.A", false },
        { "text that is not Base64", "not base64 at all !!", false },
    };

    for (const auto& c : cases)
    {
        const auto block = ZB::SafeBase64::decode (c.text);
        ASSERT_EQ (block.has_value(), c.decoded) << c.name;
        if (c.decoded && c.text == encoded)
            EXPECT_EQ (*block, original) << c.name;
    }
}
