/*
 * Keeps the table of embedded files and answers lookups by namespace and file name. The first
 * getInstance call creates the registry and has registerBinaryData fill it before the caller
 * receives it. addNamespace turns each file name into an identifier, asks the provider for the
 * bytes and stores the pointer and size under the original file name, which is the key getResource
 * uses later. Registration and lookup take the same lock, and entries refer to the bytes without
 * copying them.
 */
#include "ResourceRegistry.h"
#include "BinaryDataRegistration.h"

ResourceRegistry& ResourceRegistry::getInstance()
{
    // Made on first use rather than by a static initialiser, so it is ready whatever order a
    // plug-in's translation units are initialised in when a host loads it with dlopen.
    static ResourceRegistry* const instance = []
    {
        static ResourceRegistry registry;
        // Registration belongs to the outer initialiser, so threads arriving meanwhile wait until
        // the table is filled. The registry is passed in because calling getInstance from here
        // would re-enter the initialisation.
        registerBinaryData (registry);
        return &registry;
    }();
    return *instance;
}

void ResourceRegistry::addNamespace (const Provider& provider, const juce::String& namespaceName,
                                     const juce::StringArray& fileNames)
{
    // Held across the provider calls too: a provider that calls back into the registry would lock
    // a non-recursive mutex twice.
    const std::lock_guard<std::mutex> guard (lock);
    auto& files = namespaces[namespaceName];
    for (const auto& fileName : fileNames)
    {
        int size = 0;
        const char* data = provider != nullptr ? provider (makeIdentifier (fileName).toRawUTF8(), size) : nullptr;
        // A failed lookup still gets an entry, with size forced to 0 so that a null pointer never
        // comes with a length.
        files[fileName] = Entry { fileName, data != nullptr ? size : 0, data };
    }
}

ResourceRegistry::Entry ResourceRegistry::getResource (const ResourceName& resourceName, const ResourceNamespace& namespaceName)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The returned copy is made before the guard releases the lock, so a later registration cannot
    // change what the caller holds.
    return namespaces[namespaceName.text][resourceName.text];
}

juce::String ResourceRegistry::makeIdentifier (const juce::String& fileName)
{
    // For "magic-dice-bg.png" this gives "magicdicebg.png"; the last dot is at 11, so the result
    // is "magicdicebg_png". A name without a dot just loses its hyphens.
    auto identifier = fileName.removeCharacters ("-");
    const int dot = identifier.lastIndexOfChar ('.');
    if (dot >= 0)
        identifier = identifier.substring (0, dot) + "_" + identifier.substring (dot + 1);
    return identifier;
}

const juce::StringArray& ResourceRegistry::getBinaryDataFileNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray list { "BaseForOtherWindowsSkin1.png", "BaseForOtherWindowsSkin2.png", "BaseForOtherWindowsSkin3.png",
                                 "BaseFrameSkin1.png", "BaseFrameSkin2.png", "BaseFrameSkin3.png",
                                 "iconLarge.png", "iconSmall.png", "magic-dice-bg-collector.png", "magic-dice-bg.png" };
        for (int n = 1; n <= 8; ++n)
            list.addArray ({ "notation-color-" + juce::String (n) + "-col.png", "notation-color-" + juce::String (n) + ".png" });
        list.addArray ({ "r-1.png", "r-2.png", "r-3.png", "rand-1.png", "rand-2.png", "rand-3.png" });
        for (int n = 1; n <= 8; ++n)
            list.addArray ({ "shape-color-" + juce::String (n) + "-coll.png", "shape-color-" + juce::String (n) + ".png" });
        for (int n = 1; n <= 8; ++n)
            list.addArray ({ "shape-desc-" + juce::String (n) + "-coll.png", "shape-desc-" + juce::String (n) + "-dark.png",
                             "shape-desc-" + juce::String (n) + ".png" });
        // The number words run in alphabetical order, not by value.
        for (auto word : { "eight", "five", "four", "one", "seven", "six", "three", "two" })
            list.addArray ({ "shape-" + juce::String (word) + "-coll.png", "shape-" + juce::String (word) + ".png" });
        list.addArray ({ "Lato-Regular.ttf", "NimbusSanL-Bold.ttf", "NimbusSanL-Regu.ttf", "NotoSans-Regular.ttf",
                         "Roboto-Bold.ttf", "Roboto-Medium.ttf", "Roboto-Regular.ttf", "RobotoMono-Light.ttf" });
        // The MIDI-effect edition's frame skins close the table; every deliverable carries them.
        list.addArray ({ "BaseFrameSkin1MFX.png", "BaseFrameSkin2MFX.png", "BaseFrameSkin3MFX.png" });
        return list;
    }();
    return names;
}
