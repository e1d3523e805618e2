// Every file of the fuzzers' committed corpus runs through the same entries the fuzzers
// drive, built with the normal compiler: an input that once crashed stays mended.
#include "FuzzEntries.h"
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cstdlib>

TEST (FuzzCorpus, everyFileRunsThroughItsEntry)
{
    // TINDRAL_FUZZ_SEEDS=<folder> writes the seed inputs there instead (see README.md).
    if (const auto* seeds = std::getenv ("TINDRAL_FUZZ_SEEDS"))
    {
        FuzzEntries::writeSeeds (seeds);
        FuzzEntries::shutdown();
        return;
    }

    const juce::File corpus (TINDRAL_FUZZ_CORPUS);
    for (const auto& entry : FuzzEntries::all)
    {
        const auto files = corpus.getChildFile (entry.folder).findChildFiles (juce::File::findFiles, false);
        EXPECT_FALSE (files.isEmpty()) << entry.folder;
        for (const auto& file : files)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
            SCOPED_TRACE (file.getFileName().toStdString());
            entry.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        }
    }
    FuzzEntries::shutdown();
}
