#include "SafeBase64.h"

namespace ZB::SafeBase64
{
    std::optional<juce::MemoryBlock> decode (const juce::String& text, Form form)
    {
        // Eighteen digits at most: the size then always fits, and no real block comes near.
        const auto dot = text.indexOfChar ('.');
        if (dot <= 0 || dot > 18)
            return std::nullopt;
        const auto digits = text.substring (0, dot);
        if (! digits.containsOnly ("0123456789"))
            return std::nullopt;
        const auto size = (juce::uint64) digits.getLargeIntValue();

        // Each character the framework's reader takes ('+' to 'z') brings six bits; it
        // skips every other one.
        juce::uint64 characters = 0;
        for (auto c = text.getCharPointer() + dot + 1; ! c.isEmpty(); ++c)
        {
            if (*c >= '+' && *c <= 'z')
                ++characters;
            else if (form == Form::whole)
                return std::nullopt;
        }
        if (size > characters * 6 / 8)
            return std::nullopt;

        if (form == Form::whole)
        {
            static const juce::String alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
            if (size == 0 || characters != (size * 8 + 5) / 6 || ! text.substring (dot + 1).containsOnly (alphabet))
                return std::nullopt;
        }

        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (text))
            return std::nullopt;
        return block;
    }
}
