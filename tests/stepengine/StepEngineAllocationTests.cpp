/*
 * Replaces the global operator new and delete with versions over malloc and free that count
 * allocations while a flag is set, then plays a long, varied run and expects a count of zero. The
 * flag goes up at the end of beforeBlock and down in afterBlock, so the test's own parameter
 * changes between blocks are not counted.
 */
#include "EngineRig.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made while `counting` is set (this test program only).
namespace
{
    std::atomic<bool> counting { false };
    std::atomic<int> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting.load (std::memory_order_relaxed))
            allocations.fetch_add (1);
        // malloc (0) may return null, which would pass for a failure, so an empty request asks for
        // one byte.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

#if ! TINDRAL_UNDER_TSAN
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms report failure as null; an exception leaving a noexcept function would end the
// program.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif

TEST (StepEngineAllocation, LongBusyRunNeverAllocates)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    counting = true; // the counter itself works (volatile: the compiler may not elide the pair)
    int* volatile probe = new int (3);
    delete probe;
    counting = false;
    // Reads the probe's count and clears it in one step. Without this check, a counter that never
    // ran would let the final zero pass.
    ASSERT_EQ (allocations.exchange (0), 1);

    EngineRig rig;
    rig.editPattern ([] (SequenceState& p)
    {
        for (auto& s : p.steps) { s.shapeValue = 8; s.applyShapeDefaults(); }
        p.globalSwing = 20;
        p.steps[3].delay = 200.0f;
        p.steps[5].tieVec[2] = 1;
        p.steps[7].lengthVec[1] = 0;
    });

    // Held chords, arpeggio, mode and tempo changes, transport, pitch wheel and pedal.
    std::vector<TimedEvent> input;
    for (int bar = 0; bar < 40; ++bar)
    {
        const juce::int64 t = bar * 40000;
        for (int k = 0; k < 8; ++k)
            input.push_back (noteOn (t + k * 10, 48 + k * 3));
        input.push_back ({ t + 500, juce::MidiMessage::pitchWheel (1, 9000 + bar) });
        input.push_back ({ t + 700, juce::MidiMessage::controllerEvent (1, 1, bar) });
        for (int k = 0; k < 8; ++k)
            input.push_back (noteOff (t + 30000 + k * 10, 48 + k * 3));
    }

    rig.beforeBlock = [&] (juce::int64 time)
    {
        const int bar = (int) (time / 40000);
        counting = false;
        // Each setting follows from the bar the block starts in: bar 5 has the arpeggio on, mode
        // 2, multiplier 2, 90 bpm and the transport playing.
        rig.model.parameters.arp.set ((bar & 1) != 0);
        rig.model.parameters.mode.set (bar % 3);
        rig.model.parameters.tempoMultiplier.set (bar % 3);
        rig.playHead.info.setBpm (90.0 + (bar % 5) * 20.0);
        rig.playHead.info.setIsPlaying ((bar / 4) % 2 == 1);
        // Asked again before every block of bars 6, 13, 20 and so on.
        if (bar % 7 == 6)
            rig.model.previewRequest = 3;
        counting = true;
    };

    rig.afterBlock = [] { counting = false; };
    rig.run ({ noteOn (0, 60) }, 48000, 512); // warm-up: storage settles
    // Drops what the warm-up's blocks counted, so the final check covers the long run alone.
    allocations = 0;
    const auto variants = blockSizeVariants();
    rig.run (input, 40 * 40000, variants.back());
    counting = false;

    EXPECT_EQ (allocations.load(), 0);
}
