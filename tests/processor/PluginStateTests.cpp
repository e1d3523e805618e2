// The state block codec: what is refused quietly, and what is read as far as it goes.
#include "engine/PluginState.h"
#include <gtest/gtest.h>

namespace
{
    // Overwrites bytes 4 to 7, the length field after the four magic bytes, lowest byte first:
    // 1000000 (0x000F4240) becomes 40 42 0F 00. The block must already hold at least eight bytes.
    void putLength (juce::MemoryBlock& block, juce::uint32 length)
    {
        auto* bytes = static_cast<juce::uint8*> (block.getData()) + 4;
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) (length >> (8 * i));
    }

    juce::MemoryBlock sampleBlock()
    {
        juce::MemoryBlock block;
        PluginState::write (block, [] (ZB::Reflector& r)
        {
            auto child = r.getChild ("Model");
            int value = 42;
            child->reflect ("value", value);
        });
        return block;
    }

    // The value starts at -1 and changes only if the reader reaches "value" inside "Model", so -1
    // means nothing was read and 42 means sampleBlock's content came through. The verdict of read
    // is handed out separately through accepted, which may be null.
    int readValue (const void* data, int size, bool* accepted = nullptr)
    {
        int value = -1;
        const bool ok = PluginState::read (data, size, [&] (ZB::Reflector& r)
        {
            if (auto child = r.getChild ("Model"))
                child->reflect ("value", value);
        });
        if (accepted != nullptr)
            *accepted = ok;
        return value;
    }
}

TEST (PluginState, roundTripUsesTheBinaryXmlBlock)
{
    const auto block = sampleBlock();
    // Four magic bytes, four length bytes and at least one byte of text make nine.
    ASSERT_GE (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (readValue (block.getData(), (int) block.getSize()), 42);
}

TEST (PluginState, corruptBlocksAreRefusedQuietly)
{
    const auto good = sampleBlock();
    auto withLength = [&] (juce::uint32 length)
    {
        juce::MemoryBlock b (good);
        putLength (b, length);
        return b;
    };
    juce::MemoryBlock otherMagic (good);
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    juce::MemoryBlock notXml;
    notXml.append ("VC2!", 4);
    // The length field says 5, which fits "hello", so this block is well formed up to its text and
    // can be refused only because the text is not XML.
    notXml.append ("\x05\x00\x00\x00hello\0", 10);
    juce::MemoryBlock truncatedXml (good.getData(), good.getSize() / 2);
    juce::MemoryBlock openTag;
    // The length says 32 but six characters follow. An overlong length alone is accepted, as the
    // last test shows, so the refusal has to come from the tag that never closes.
    openTag.append ("VC2!\x20\x00\x00\x00<Model", 14);

    // Eight bytes are a complete header with no text after it, and 0x80000010 turns negative when
    // read as a signed 32-bit number.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "other magic", otherMagic },
        { "zero length", withLength (0) },
        { "negative length", withLength (0x80000010u) },
        { "not xml", notXml },
        { "cut in half", truncatedXml },
        { "cut inside a closing tag", juce::MemoryBlock (good.getData(), good.getSize() - 4) },
        { "an open tag only", openTag },
    };
    for (const auto& [name, block] : cases)
    {
        // Starts as true, so a false afterwards must have come from read.
        bool accepted = true;
        EXPECT_EQ (readValue (block.getData(), (int) block.getSize(), &accepted), -1) << name;
        EXPECT_FALSE (accepted) << name;
    }
    EXPECT_EQ (readValue (nullptr, 100), -1);
}

TEST (PluginState, aLengthBeyondTheBlockIsReadToItsEnd)
{
    auto block = sampleBlock();
    putLength (block, 1000000);
    EXPECT_EQ (readValue (block.getData(), (int) block.getSize()), 42);
}
