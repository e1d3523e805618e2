#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>

/** The instrument's view of the known-plug-in list: read from the scanner
    program's settings file whenever that file's modification time changes,
    and written back only after the one in-process scan of a missing plug-in.
    (The scanner program keeps its own, fuller list class in its own target.) */
class CustomKnownPluginList : private juce::AsyncUpdater
{
public:
    enum LoadState { neverLoaded = 0, loading = 1, loaded = 2, noSettingsFile = 3 };

    /** Scanning delegate; the instrument never installs one. */
    class CustomScanner
    {
    public:
        virtual ~CustomScanner() = default;
        virtual bool findPluginTypesFor (juce::AudioPluginFormat& format, juce::OwnedArray<juce::PluginDescription>& result,
                                         const juce::String& fileOrIdentifier) = 0;
        virtual void scanFinished() {}
    };

    CustomKnownPluginList();
    ~CustomKnownPluginList() override;

    /** Re-reads the list when the settings file's time changed; true when it did. */
    bool reloadIfChanged();

    /** How many times the list has looked at its settings file (message thread). */
    int getNumFileLooks() const noexcept { return fileLooks; }

    std::atomic<int> loadState { neverLoaded };

    juce::Array<juce::PluginDescription> getTypes() const;
    int getNumTypes() const;
    juce::PluginDescription getType (int index) const;
    std::unique_ptr<juce::PluginDescription> getTypeForFile (const juce::String& fileOrIdentifier) const;
    std::unique_ptr<juce::PluginDescription> getTypeForIdentifierString (const juce::String& identifier) const;
    void clear();

    /** Overwrites an entry with the same file and ids (false), else puts it first (true). */
    bool addType (const juce::PluginDescription& description);

    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Scans one file in this process for one format and adds what it finds. */
    bool scanAndAddFile (const juce::String& fileOrIdentifier, juce::OwnedArray<juce::PluginDescription>& typesFound,
                         juce::AudioPluginFormat& format);

    /** Writes "pluginList" into the scanner settings file, keeping its other keys; nothing
        while the program may not write in its folder (ZB::mayWriteAppDataFolder). */
    void saveToSettingsFile();

    juce::StringArray getBlacklist() const;

    static std::unique_ptr<juce::XmlElement> pluginDescriptionToXml (const juce::PluginDescription& description);
    static bool pluginDescriptionFromXml (const juce::XmlElement& element, juce::PluginDescription& description);
    static juce::String createIdentifierString (const juce::PluginDescription& description);
    static juce::String pluginDescSuffix (int uniqueId);
    static bool matchesIdentifierString (const juce::PluginDescription& description, const juce::String& identifier);

private:
    void handleAsyncUpdate() override;
    void loadList (const juce::String& listText);
    /** A settings file without a usable list: ends a first load as noSettingsFile (true). */
    bool endWithoutList();
    void sortTypes();

    juce::Array<juce::PluginDescription> types;
    juce::StringArray blacklist;
    std::unique_ptr<CustomScanner> scanner;
    juce::CriticalSection scanLock;
    mutable juce::CriticalSection typesLock;
    juce::CriticalSection settingsLock;
    // Resolved once: finding the user's configuration folder reads the desktop's folder list.
    const juce::File settingsPath;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    juce::int64 settingsFileTime = 0;
    int fileLooks = 0;

    JUCE_DECLARE_NON_COPYABLE (CustomKnownPluginList)
};
