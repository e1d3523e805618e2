// libFuzzer entry of one fuzzer; TINDRAL_FUZZ_ENTRY names the function it drives.
#include "FuzzEntries.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// Where each block was allocated is kept five calls deep (the default is thirty): unwinding
// for every allocation took a fifth of the time of the entries that build trees. A run may
// ask for more with ASAN_OPTIONS=malloc_context_size=30.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=5";
}

namespace
{
    /** How far the inputs of this run went, printed when the run ends beside libFuzzer's
        own figures (-print_final_stats=1): the inputs that reached a reader are the ones
        that tested it; the rest tested only the input guard. */
    struct Tally
    {
        std::uint64_t inputs = 0, parsed = 0, loaded = 0;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

        void print() const
        {
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            const auto perSecond = [seconds] (std::uint64_t count) { return seconds > 0.0 ? (double) count / seconds : 0.0; };
            std::fprintf (stderr,
                          "stat::tindral_inputs:               %llu\n"
                          "stat::tindral_inputs_parsed:        %llu\n"
                          "stat::tindral_inputs_loaded:        %llu\n"
                          "stat::tindral_seconds:              %.1f\n"
                          "stat::tindral_inputs_per_second:    %.1f\n"
                          "stat::tindral_parsed_per_second:    %.1f\n"
                          "stat::tindral_loaded_per_second:    %.1f\n",
                          (unsigned long long) inputs, (unsigned long long) parsed, (unsigned long long) loaded, seconds,
                          perSecond (inputs), perSecond (parsed), perSecond (loaded));
        }
    };

    Tally tally;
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

    std::atexit ([] { tally.print(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto reach = FuzzEntries::TINDRAL_FUZZ_ENTRY (data, size);
    ++tally.inputs;
    tally.parsed += reach != FuzzEntries::Reach::refused ? 1 : 0;
    tally.loaded += reach == FuzzEntries::Reach::loaded ? 1 : 0;
    return 0;
}
