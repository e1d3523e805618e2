#include "Version.h"

namespace ZB
{
    /** Reads like atoi from p, which a part's end ('.') stops as any other character. */
    static int readLikeAtoi (juce::String::CharPointerType p)
    {
        while (! p.isEmpty() && p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        long long value = 0;
        while (! p.isEmpty() && p.isDigit())
        {
            value = value * 10 + (*p - '0');
            if (value > std::numeric_limits<int>::max())
                value = std::numeric_limits<int>::max();
            ++p;
        }

        return (int) (negative ? -value : value);
    }

    void Version::fromString (const juce::String& text)
    {
        major = minor = patch = 0;

        // Part by part in place: every preset header of a listing carries a version.
        int* parts[] = { &major, &minor, &patch };
        auto p = text.getCharPointer();
        for (auto* part : parts)
        {
            if (p.isEmpty())
                return;
            *part = readLikeAtoi (p);
            while (! p.isEmpty() && *p != '.')
                ++p;
            if (p.isEmpty())
                return;
            ++p;
        }
    }

    juce::String Version::toString() const
    {
        return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
    }
}
