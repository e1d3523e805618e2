#include "PluginState.h"

namespace PluginState
{
    void write (juce::MemoryBlock& destination, const Visitor& visit)
    {
        ZB::Serializing::TreeSaver saver (rootKey);
        visit (saver);
        if (auto xml = saver.tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }

    std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;
        if (data == nullptr || sizeInBytes < headerSize + 1)
            return nullptr;

        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (std::memcmp (bytes, "VC2!", 4) != 0)
            return nullptr;

        const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
        if (length == 0 || (length & 0x80000000u) != 0)
            return nullptr;

        const auto available = (juce::uint32) (sizeInBytes - headerSize);
        const auto textLength = juce::jmin (length, available);
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + headerSize), (int) textLength);

        auto xml = juce::parseXML (text);
        return xml;
    }

    bool read (const void* data, int sizeInBytes, const Visitor& visit)
    {
        auto xml = parse (data, sizeInBytes);
        if (xml == nullptr)
            return false;

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! tree.isValid())
            return false;

        ZB::Serializing::TreeLoader loader (tree);
        visit (loader);
        return true;
    }
}
