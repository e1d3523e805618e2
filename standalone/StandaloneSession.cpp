#include "StandaloneSession.h"
#include "platform/SafeXml.h"

namespace QM::StandaloneSession
{
    juce::String checkOf (const juce::String& storedText)
    {
        // 64-bit FNV-1a over the text's bytes: any change to a few characters shows.
        juce::uint64 hash = 0xcbf29ce484222325ull;
        for (const auto* p = storedText.toRawUTF8(); *p != 0; ++p)
            hash = (hash ^ (juce::uint8) *p) * 0x100000001b3ull;
        return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
    }

    namespace
    {
        /** The framework's Base64 form: "<byte count>.<characters>", each character from its
            alphabet and as many of them as the byte count needs. Its decoder skips characters
            it does not know and sizes the block by the count alone, however large. */
        bool isWholeBase64 (const juce::String& text)
        {
            static const juce::String alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");
            const auto dot = text.indexOfChar ('.');
            const auto count = text.substring (0, dot);
            if (dot <= 0 || dot > 10 || ! count.containsOnly ("0123456789"))
                return false;

            const auto bytes = count.getLargeIntValue();
            if (bytes <= 0 || bytes > ZB::SafeXml::defaultLimits.maxBytes)
                return false;

            const auto characters = text.substring (dot + 1);
            return characters.length() == (int) ((bytes * 8 + 5) / 6) && characters.containsOnly (alphabet);
        }
    }

    std::optional<juce::MemoryBlock> readWhole (const juce::String& storedText, const juce::String& storedCheck)
    {
        if (storedCheck.isNotEmpty() && storedCheck != checkOf (storedText))
            return std::nullopt;
        if (! isWholeBase64 (storedText))
            return std::nullopt;

        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (storedText))
            return std::nullopt;

        // "VC2!", the text's length, the text, a zero byte: the length covers all but 9 bytes.
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());
        const auto size = block.getSize();
        if (size < 10 || std::memcmp (bytes, "VC2!", 4) != 0 || juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9
            || bytes[size - 1] != 0)
            return std::nullopt;

        if (ZB::SafeXml::parseBinaryBlock (block.getData(), size) == nullptr)
            return std::nullopt;
        return block;
    }
}
