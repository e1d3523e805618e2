#pragma once
#include "base/serializing/Reflector.h"
#include <functional>

/** The saved plug-in state block: a Reflector tree as XML inside the framework's
    binary XML block ("VC2!", 32-bit little-endian text length, UTF-8 text, zero).
    Both processor editions write and read their state through these calls. */
namespace PluginState
{
    using Visitor = std::function<void (ZB::Reflector&)>;

    // Fixed names: saved states load back only while these stay as they are.
    inline constexpr const char* rootKey = "TindralState";
    inline constexpr const char* modelKey = "Model";
    inline constexpr const char* spareKey = "Spare";
    inline constexpr const char* editorKey = "Editor";
    inline constexpr const char* soundKey = "Sound";
    // Children of the model child.
    inline constexpr const char* paramsKey = "Params";
    inline constexpr const char* soundPresetKey = "TindralSoundPreset";
    inline constexpr const char* patternPresetKey = "TindralPreset";

    /** Runs the visitor on a fresh tree and replaces the block's content with it. */
    void write (juce::MemoryBlock& destination, const Visitor& visit);

    /** The XML of a block, or null when the block is too short, has another magic,
        a zero or negative length, or text that is not XML or that the input guard
        refuses (platform/SafeXml.h). A length beyond the end of the block is read up
        to the end. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

    /** Runs the visitor over the block's tree; a refused block changes nothing and gives false. */
    bool read (const void* data, int sizeInBytes, const Visitor& visit);
}
