/*
 * Caches one font per block of embedded font data and hands out copies, which the free functions
 * below can resize. A named font goes from the registry's entry to getFont, which builds the
 * typeface on the first request only. The instance appears on first use and clears its pointer
 * when destroyed, so a later call makes a new one.
 */
#include "FontManager.h"
#include <atomic>
#include <mutex>

namespace
{
    // Both are constant-initialised, so no static initialiser of another file can see them unmade.
    std::atomic<FontManager*> instancePointer { nullptr };
    std::mutex creationLock;
    bool creating = false;
}

FontManager::~FontManager()
{
    auto* self = this;
    instancePointer.compare_exchange_strong (self, nullptr);
}

FontManager* FontManager::getInstance()
{
    if (auto* existing = instancePointer.load())
        return existing;

    const std::lock_guard<std::mutex> guard (creationLock);
    // Another thread may have made the instance while this one waited for the lock.
    if (auto* existing = instancePointer.load())
        return existing;
    if (creating)
        return nullptr;

    creating = true;
    auto* made = new FontManager();
    instancePointer.store (made);
    creating = false;
    return made;
}

juce::Font FontManager::getFont (const char* data, int size)
{
    if (data == nullptr)
        return {};

    // The key is the address, not the bytes, so one address must stand for the same font data
    // throughout.
    auto found = fonts.find (data);
    if (found == fonts.end())
    {
        if (size <= 0)
            return {};
        auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        // A failed typeface is stored as the default font and not tried again.
        found = fonts.emplace (data, typeface != nullptr ? juce::Font (typeface) : juce::Font()).first;
    }
    return found->second;
}

juce::Font getEmbeddedFont (const char* data, int size, float height)
{
    return FontManager::getInstance()->getFont (data, size).withHeight (height);
}

juce::Font getEmbeddedFont (const char* data, int size)
{
    return FontManager::getInstance()->getFont (data, size);
}

juce::Font getEmbeddedFont (ResourceRegistry::Entry entry, float height)
{
    return getEmbeddedFont (entry.data, entry.size, height);
}

juce::Font getNamedFont (const juce::String& fileName, float height)
{
    return getEmbeddedFont (ResourceRegistry::getInstance().getResource (ResourceName (fileName), ResourceNamespace::binaryData()), height);
}
