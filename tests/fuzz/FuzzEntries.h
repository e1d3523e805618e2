#pragma once
#include <cstddef>
#include <cstdint>

/** The two entries the fuzzers drive and the corpus replay test runs: every input is data
    from anywhere, and each call must return without a crash, a hang or undefined behaviour.
    Both need the framework's message thread (the calling thread) to exist. */
namespace FuzzEntries
{
    /** Restores the bytes as a plug-in state into one instrument processor (reset to its
        default state first), then plays a few blocks with one key held. */
    void restoreState (const std::uint8_t* data, std::size_t size);

    /** Writes the bytes as a pattern preset file and a sound preset file, reads them as the
        preset refresh threads do, loads them as a user would, then plays a few blocks. */
    void readPresetFile (const std::uint8_t* data, std::size_t size);

    /** Writes a real saved state ("state/default") and a real pattern preset file
        ("preset/default") below the folder: the seeds of the corpus. */
    void writeSeeds (const char* folder);

    /** Makes the processor the entries share, if it is not there yet. */
    void prepare();

    /** Frees the processor the entries share (before the framework shuts down). */
    void shutdown();
}
