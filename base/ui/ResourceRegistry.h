#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <map>
#include <mutex>

// The process-wide table of embedded files, by namespace and file name. Plug-in
// instances in one process share it; "BinaryData" is registered when it is first used.
class ResourceRegistry
{
public:
    /** One embedded file; the bytes live in the program's constant data and are never owned. */
    struct Entry
    {
        juce::String name;
        int size = 0;
        const char* data = nullptr;
    };

    /** Finds a file's bytes by identifier and writes its size; null and 0 when unknown. */
    using Provider = std::function<const char* (const char* identifier, int& size)>;

    /** The registry, created on first use with the "BinaryData" namespace registered. */
    static ResourceRegistry& getInstance();

    /** Finds or inserts, for each file name in order, the entry the provider gives for its identifier.
        Registering a namespace again overwrites its entries. */
    void addNamespace (const Provider& provider, const juce::String& namespaceName,
                       const juce::StringArray& fileNames = getBinaryDataFileNames());

    /** A copy of the entry; a name not registered gets (and keeps) an empty entry. */
    Entry getResource (const juce::String& resourceName, const juce::String& namespaceName);

    /** The embedded files of "BinaryData" in registration order. */
    static const juce::StringArray& getBinaryDataFileNames();

    /** A file name's identifier: every "-" removed, the "." before the extension made "_". */
    static juce::String makeIdentifier (const juce::String& fileName);

    ResourceRegistry() = default;

private:
    std::mutex lock; // lookups of unknown names insert, and a host may open editors on several threads
    std::map<juce::String, std::map<juce::String, Entry>> namespaces;

    JUCE_DECLARE_NON_COPYABLE (ResourceRegistry)
};
