#pragma once
#include <juce_core/juce_core.h>
#include <optional>

/** The session as the standalone program keeps it in its settings file: the processor's
    state block in the framework's Base64 text, and beside it a check value of that text.
    Files written before the check existed have none and are still read. */
namespace QM::StandaloneSession
{
    /** The check value stored with a state text: 16 hex digits. */
    juce::String checkOf (const juce::String& storedText);

    /** The state block of a stored text, when it can be read whole: the check value (when
        one is stored) matches the text, the text is the framework's Base64 form with exactly
        as many characters as its length prefix asks for, the block is the framework's binary
        XML block whose header names exactly its length, and the input guard accepts its XML.
        Nothing otherwise: a part of a session is never restored. */
    std::optional<juce::MemoryBlock> readWhole (const juce::String& storedText, const juce::String& storedCheck);
}
