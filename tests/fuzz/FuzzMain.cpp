// libFuzzer entry of one fuzzer; TINDRAL_FUZZ_ENTRY names the function it drives.
#include "FuzzEntries.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>

// Where each block was allocated is kept five calls deep (the default is thirty): unwinding
// for every allocation took a fifth of the time of the entries that build trees. A run may
// ask for more with ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=5";
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor reads and writes its settings below HOME: keep them out of the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tindral-fuzz-home-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", home.getChildFile ("Documents").getFullPathName().toRawUTF8(), 1);

    // The framework and the test rig are made here and taken down by an exit handler
    // registered after them: it runs before the framework's own statics (made while the
    // rig was built) are destroyed, so nothing is torn down twice or used after teardown.
    juce::initialiseJuce_GUI();
    FuzzEntries::prepare();
    std::atexit ([]
    {
        FuzzEntries::shutdown();
        juce::shutdownJuce_GUI();
    });

    // TINDRAL_FUZZ_SEEDS=<folder>: write the seed corpus there and stop.
    if (const auto* seeds = std::getenv ("TINDRAL_FUZZ_SEEDS"))
    {
        FuzzEntries::writeSeeds (seeds);
        std::exit (0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzEntries::TINDRAL_FUZZ_ENTRY (data, size);
    return 0;
}
