#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

/** Tests that count allocations or locks by replacing the C library's functions step
    aside under ThreadSanitizer, whose runtime replaces the same functions. */
#if TINDRAL_UNDER_TSAN
 #define TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE() GTEST_SKIP() << "allocation and lock counters are off under ThreadSanitizer"
#else
 #define TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE() (void) 0
#endif

namespace TestHelpers
{
    /** How many times slower code runs under ThreadSanitizer, for the few tests that bound a
        time: the bound holds in the ordinary build and is stretched only there. */
   #if TINDRAL_UNDER_TSAN
    inline constexpr double sanitizerSlowdown = 10.0;
   #else
    inline constexpr double sanitizerSlowdown = 1.0;
   #endif

    /** The temporary folder that HOME and the XDG folders point at for this test run. */
    juce::File getTestHome();

    /** A fresh, empty temporary folder below the test home. */
    juce::File makeTempFolder (const juce::String& prefix);

    /** Fires one shared-timer tick now, as the 10 ms timer would. */
    void tickSharedTimer (int ticks = 1);

    /** Runs the message loop for a while (for async calls). */
    void runMessageLoop (int milliseconds);

    /** Runs the message loop until the condition holds or the time is up. */
    bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMs = 5000);

    /** Runs the message loop until every message posted before this call has been handled
        (messages are handled in the order they were posted); false when the time is up. */
    bool dispatchPostedMessages (int timeoutMs = 10000);

    /** Hides every alert window among the component's children (the question an editor asks
        about an empty instrument list, put aside for a picture). Hiding one deletes its drop
        shadows, which are children of the same parent: the walk goes over a copy of the list. */
    void hideAlertWindowsIn (juce::Component& parent);

    /** Every part of a kind below a component, depth first; each child list is walked on a
        copy, so the parts found may change the lists afterwards. */
    template <typename Part>
    std::vector<Part*> findParts (juce::Component& root)
    {
        std::vector<Part*> found;
        const auto children = root.getChildren();
        for (auto* child : children)
        {
            if (auto* part = dynamic_cast<Part*> (child))
                found.push_back (part);
            const auto below = findParts<Part> (*child);
            found.insert (found.end(), below.begin(), below.end());
        }
        return found;
    }

    /** Whether two colours are clearly apart (a letter against its background, not the faint
        edge of a shadow): their channels differ by more than 60 in all. */
    bool clearlyDiffer (juce::Colour a, juce::Colour b);

    /** Where the build put a plug-in or program (relative to the build folder). */
    juce::File getBuildFile (const juce::String& relativePath);

    /** Finds the first file below the build folder with this name (plug-in bundles move with the build type). */
    juce::File findInBuild (const juce::String& fileName);

    /** A mono 16-bit WAV of a sine at half scale (48 kHz) in a fresh temporary folder; an
        invalid file when it could not be written. */
    juce::File writeSineWav (int numSamples);

    /** Processes still running this program (ended ones waiting to be reaped do not count),
        whoever their parent is now; with a part, only those whose command line contains it. */
    int countLiveProcessesOf (const juce::File& program, const juce::String& commandLinePart = {});

    /** Peak of all channels of a buffer. */
    float peak (const juce::AudioBuffer<float>& buffer);
}
