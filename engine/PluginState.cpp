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

        juce::XmlDocument document (text);
        auto xml = document.getDocumentElement();
        if (xml == nullptr || document.getLastParseError().isNotEmpty())
            return nullptr;

        // The framework's parser reads a cut-off text as far as it goes and calls that
        // a document; only a text that closes its root element is whole.
        const auto ending = text.trimEnd();
        if (! ending.endsWith ("</" + xml->getTagName() + ">") && ! ending.endsWith ("/>"))
            return nullptr;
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
