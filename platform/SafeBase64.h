#pragma once
#include <juce_core/juce_core.h>
#include <optional>

/** Blocks kept as text in the framework's Base64 form ("<size>.<characters>", as
    MemoryBlock::toBase64Encoding writes it): the standalone program's session and a hosted
    plug-in's state. The framework's reader allocates whatever size the text claims before
    it reads a character, a negative size (a huge one once unsigned) included. */
namespace ZB::SafeBase64
{
    /** How much of the form a text must keep: `sizeFits` takes any text whose size its
        characters can hold (the reader skips characters it does not know); `whole` takes
        only a text with exactly as many characters as its size needs, every one of them
        from the alphabet, so that a damaged text is told from a whole one. */
    enum class Form { sizeFits, whole };

    /** The block, or nothing when the text is not of that form: its size is not plain
        decimal digits, or more bytes than its characters can hold (or, for `whole`, not
        exactly the characters it needs). */
    std::optional<juce::MemoryBlock> decode (const juce::String& text, Form form = Form::sizeFits);
}
