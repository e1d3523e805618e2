#pragma once
#include "platform/SafeXml.h"
#include <vector>

namespace TestHelpers
{
    /** Settings files the input guard refuses whatever element limit a reader sets: one over
        the byte limit and one nested past the depth limit. */
    struct OverLimitSettings { const char* label; juce::String text; };

    inline std::vector<OverLimitSettings> overLimitSettingsFiles()
    {
        const auto limits = ZB::SafeXml::defaultLimits;
        return {
            { "size", "<PROPERTIES><VALUE name=\"x\" val=\"" + juce::String::repeatedString ("a", (int) limits.maxBytes) + "\"/></PROPERTIES>" },
            { "depth", "<PROPERTIES>" + juce::String::repeatedString ("<a>", limits.maxDepth) + juce::String::repeatedString ("</a>", limits.maxDepth) + "</PROPERTIES>" },
        };
    }
}
