/*
 * Carries state between a visitor and the binary block: write fills a tree and packs it, read
 * unpacks through parse and hands the tree to the visitor.
 */
#include "PluginState.h"
#include "platform/SafeXml.h"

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
        // Checked before the cast, which would turn a negative length into a huge size.
        if (sizeInBytes <= 0)
            return nullptr;
        return ZB::SafeXml::parseBinaryBlock (data, (size_t) sizeInBytes);
    }

    bool read (const void* data, int sizeInBytes, const Visitor& visit)
    {
        // Both refusals return before the visitor runs.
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
