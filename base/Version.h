#pragma once
#include <juce_core/juce_core.h>

namespace ZB
{
    /** A dotted version number, as preset headers carry it ("0.2.2"). */
    struct Version
    {
        int major = 0, minor = 0, patch = 0;

        Version() = default;
        Version (int maj, int min, int pat) : major (maj), minor (min), patch (pat) {}
        explicit Version (const juce::String& text) { fromString (text); }

        /** Reads up to three dot-separated parts, each like atoi; missing parts are 0. */
        void fromString (const juce::String& text);
        juce::String toString() const;

        auto operator<=> (const Version&) const = default;
    };
}
