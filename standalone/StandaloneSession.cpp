#include "StandaloneSession.h"
#include "platform/SafeBase64.h"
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

    std::optional<juce::MemoryBlock> readWhole (const juce::String& storedText, const juce::String& storedCheck)
    {
        if (storedCheck.isNotEmpty() && storedCheck != checkOf (storedText))
            return std::nullopt;
        auto decoded = ZB::SafeBase64::decode (storedText, ZB::SafeBase64::Form::whole);
        if (! decoded || decoded->getSize() > (size_t) ZB::SafeXml::defaultLimits.maxBytes)
            return std::nullopt;

        const auto& block = *decoded;

        // "VC2!", the text's length, the text, a zero byte: the length covers all but 9 bytes.
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());
        const auto size = block.getSize();
        if (size < 10 || std::memcmp (bytes, "VC2!", 4) != 0 || juce::ByteOrder::littleEndianInt (bytes + 4) != size - 9
            || bytes[size - 1] != 0)
            return std::nullopt;

        if (ZB::SafeXml::parseBinaryBlock (block.getData(), size) == nullptr)
            return std::nullopt;
        return decoded;
    }
}
