#include "Version.h"

namespace ZB
{
    static int readLikeAtoi (const juce::String& piece)
    {
        auto p = piece.getCharPointer();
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
        if (text.isEmpty())
            return;

        juce::StringArray pieces;
        pieces.addTokens (text, ".", {});
        int* parts[] = { &major, &minor, &patch };

        for (int i = 0; i < 3 && i < pieces.size(); ++i)
            *parts[i] = readLikeAtoi (pieces[i]);
    }

    juce::String Version::toString() const
    {
        return juce::String (major) + "." + juce::String (minor) + "." + juce::String (patch);
    }
}
