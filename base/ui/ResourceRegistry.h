#pragma once
#include <juce_core/juce_core.h>
#include <functional>
#include <map>
#include <mutex>

/** The file name of an embedded file. Built explicitly, like ResourceNamespace, so that a
    lookup cannot take the two in the wrong order. */
struct ResourceName
{
    explicit ResourceName (juce::String fileName) : text (std::move (fileName)) {}
    explicit ResourceName (const char* fileName) : text (fileName) {}
    juce::String text;
};

/** The namespace an embedded file is registered under ("BinaryData" for the program's own). */
struct ResourceNamespace
{
    explicit ResourceNamespace (juce::String name) : text (std::move (name)) {}
    explicit ResourceNamespace (const char* name) : text (name) {}
    static ResourceNamespace binaryData() { return ResourceNamespace ("BinaryData"); }
    juce::String text;
};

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
    Entry getResource (const ResourceName& resourceName, const ResourceNamespace& namespaceName);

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
