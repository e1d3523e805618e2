#pragma once
#include "ResourceRegistry.h"
#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>
#include <map>

// The process-wide cache of fonts made from embedded font files: one typeface per
// file, handed out as copies that callers size for themselves.
class FontManager : public juce::DeletedAtShutdown
{
public:
    ~FontManager() override;

    /** The instance, created on first use; null only for a call made while it is being created. */
    static FontManager* getInstance();

    /** A copy of the font made from these bytes (made on the first request; size matters only then).
        Null data or a non-positive size gives the framework's default font. */
    juce::Font getFont (const char* data, int size);

private:
    FontManager() = default;

    std::map<const char*, juce::Font> fonts;

    JUCE_DECLARE_NON_COPYABLE (FontManager)
};

juce::Font getEmbeddedFont (const char* data, int size, float height);
juce::Font getEmbeddedFont (const char* data, int size);
juce::Font getEmbeddedFont (ResourceRegistry::Entry entry, float height);

/** A file name with a height would otherwise convert to (data, size): ask getNamedFont instead. */
juce::Font getEmbeddedFont (const char* data, float height) = delete;

/** The embedded font file of this name in "BinaryData", at this height (its own name, so a
    string literal never passes for font data). */
juce::Font getNamedFont (const juce::String& fileName, float height);
