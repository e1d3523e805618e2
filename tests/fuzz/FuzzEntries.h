#pragma once
#include <cstddef>
#include <cstdint>

namespace juce { class File; class String; }

/** The entries the fuzzers drive and the corpus replay test runs: every input is data
    from anywhere, and each call must return without a crash, a hang or undefined behaviour.
    They need the framework's message thread (the calling thread) to exist, but never wait
    for it: what they set up is made once per process and reused for every input.

    Each hands its input to the reader the product uses, behind the same input guard, and
    tells how far the input went. */
namespace FuzzEntries
{
    enum class Reach
    {
        refused, // the input guard refused it: no reader saw it
        parsed,  // the guard handed it to the product's reader
        loaded   // the reader took it in (a state restored, a preset loaded, a list read)
    };

    /** Restores the bytes as a plug-in state into one instrument processor (reset to its
        default state first), then plays a few blocks with one key held. */
    Reach restoreState (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as a pattern preset file and a sound preset file (whatever they
        hold: the readers' guard judges them, UTF-16 included), reads them as the preset
        refresh threads do, loads them as a user would, then plays a few blocks. */
    Reach readPresetFile (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the scanner's settings file and reads it as the scanner program
        and the instrument's list reader do at start. */
    Reach readScannerSettings (const std::uint8_t* data, std::size_t size);

    /** Reads the bytes as the known-plug-in list text kept in the scanner's settings file,
        into the scanner's list and into the instrument's. */
    Reach readPluginList (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the scanner's blacklist file and reads and edits it as a scan does. */
    Reach readBlacklist (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the editor's preferences file and reads it into the processor. */
    Reach readPreferences (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as the standalone program's settings file and reads it as the
        program does at start: its saved audio device setup opened in a device manager (one
        with fake devices, see FakeAudioDevices.h) and its saved processor state restored. */
    Reach readStandaloneSettings (const std::uint8_t* data, std::size_t size);

    /** Makes a file name from the bytes as text and checks that it names one plain entry
        of its folder (a broken promise aborts). */
    Reach makePresetName (const std::uint8_t* data, std::size_t size);

    /** One entry with the corpus folder of its inputs. */
    struct Entry
    {
        const char* name;
        const char* folder;
        Reach (*run) (const std::uint8_t*, std::size_t);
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

    /** The bytes as text, as the product's readers get text: UTF-8 when they are, otherwise
        one character per byte (a text is never made from bytes that are not UTF-8: the
        framework would read past their end). */
    juce::String textOf (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes over the file in place (its folder made if needed): no temporary
        file and no rename per input. False when it cannot be written. */
    bool writeInput (const juce::File& file, const void* data, std::size_t size);

    /** Makes what the entries share, if it is not there yet. */
    void prepare();

    /** Frees what the entries share (before the framework shuts down). */
    void shutdown();
}
