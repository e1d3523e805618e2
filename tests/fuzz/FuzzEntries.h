#pragma once
#include <cstddef>
#include <cstdint>

namespace juce { class File; }

/** The entries the fuzzers drive and the corpus replay test runs: every input is data
    from anywhere, and each call must return without a crash, a hang or undefined behaviour.
    They need the framework's message thread (the calling thread) to exist, but never wait
    for it: what they set up is made once per process and reused for every input. */
namespace FuzzEntries
{
    /** Restores the bytes as a plug-in state into one instrument processor (reset to its
        default state first), then plays a few blocks with one key held. */
    void restoreState (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as a pattern preset file and a sound preset file, reads them as the
        preset refresh threads do, loads them as a user would, then plays a few blocks. */
    void readPresetFile (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the scanner's settings file and reads it as the scanner program
        and the instrument's list reader do at start. */
    void readScannerSettings (const std::uint8_t* data, std::size_t size);

    /** Reads the bytes as the known-plug-in list text kept in the scanner's settings file,
        into the scanner's list and into the instrument's. */
    void readPluginList (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the scanner's blacklist file and reads and edits it as a scan does. */
    void readBlacklist (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the editor's preferences file and reads it into the processor. */
    void readPreferences (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the standalone program's settings file and reads it as the
        program does at start, its saved processor state included. */
    void readStandaloneSettings (const std::uint8_t* data, std::size_t size);

    /** Makes a file name from the bytes as text and checks that it names one plain entry
        of its folder (a broken promise aborts). */
    void makePresetName (const std::uint8_t* data, std::size_t size);

    /** One entry with the corpus folder of its inputs. */
    struct Entry
    {
        const char* name;
        const char* folder;
        void (*run) (const std::uint8_t*, std::size_t);
    };

    inline constexpr Entry all[] = {
        { "restoreState", "state", restoreState },
        { "readPresetFile", "preset", readPresetFile },
        { "readScannerSettings", "scannersettings", readScannerSettings },
        { "readPluginList", "pluginlist", readPluginList },
        { "readBlacklist", "blacklist", readBlacklist },
        { "readPreferences", "preferences", readPreferences },
        { "readStandaloneSettings", "standalone", readStandaloneSettings },
        { "makePresetName", "presetname", makePresetName },
    };

    /** Writes one real input per entry ("<entry folder>/default") below the folder: the
        seeds of the corpus. */
    void writeSeeds (const char* folder);

    /** Writes the bytes over the file in place (its folder made if needed): no temporary
        file and no rename per input. False when it cannot be written. */
    bool writeInput (const juce::File& file, const void* data, std::size_t size);

    /** Makes what the entries share, if it is not there yet. */
    void prepare();

    /** Frees what the entries share (before the framework shuts down). */
    void shutdown();
}
