#pragma once
#include <juce_core/juce_core.h>
#include <optional>

/** Blocks kept as text in the framework's Base64 form ("<size>.<characters>", as
    MemoryBlock::toBase64Encoding writes it): the standalone program's session and a hosted
    plug-in's state. The framework's reader allocates whatever size the text claims before
    it reads a character, a negative size (a huge one once unsigned) included. */
namespace ZB::SafeBase64
{
    /** The block, or nothing when the text is not of that form: its size is not plain
        decimal digits, or more bytes than its characters can hold. */
    std::optional<juce::MemoryBlock> decode (const juce::String& text);
}
