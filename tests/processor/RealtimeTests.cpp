// processBlock never allocates, and takes no lock other than try-locks and the
// framework's own lock around the host notifications the engine sends, over a
// long busy session: chords, arpeggio, mode, tempo and transport changes,
// pattern edits, pedal and pitch wheel. Capture stays off.
//
// The C allocator and the mutex lock are interposed for the whole program, and
// counted only on this thread while a block is processed. Every allocation in
// JUCE and the standard library goes through malloc, so this sees them all.
#include "HostingSupport.h"
#include "support/TestHelpers.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include "support/FakePluginInstance.h"
#include "sound/ForwardingParameter.h"
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <dlfcn.h>
#include <pthread.h>
#include <random>

namespace
{
    // Starts false on every thread, so the wrappers below only forward until a test sets it, and a
    // thread that never sets it goes uncounted.
    thread_local bool counting = false;
    // Shared by all threads, though only a thread with counting set adds to them. A test zeroes
    // them just before the stretch it measures.
    std::atomic<long> allocations { 0 }, locks { 0 };

    using MutexLock = int (*) (pthread_mutex_t*);
    // Null until resolved. A mutex locked during static start-up, before the initialiser below has
    // run, finds it null and makes pthread_mutex_lock do the lookup itself.
    MutexLock realMutexLock = nullptr;

    // Resolved once at start-up, long before anything is counted.
    const bool mutexLockResolved = []
    {
        // RTLD_NEXT looks past this program's own definition to the next one, the system
        // library's. An ordinary lookup could find the replacement below, which would then call
        // itself without end.
        realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return realMutexLock != nullptr;
    }();
}

// A place to break in a debugger to see who allocated or locked.
extern "C" __attribute__ ((noinline)) void tindralCountedAllocation() { asm volatile (""); }
// The empty asm statement and noinline keep this a real call with an address, so a breakpoint set
// here is hit once for each counted lock.
extern "C" __attribute__ ((noinline)) void tindralCountedLock() { asm volatile (""); }

#if ! TINDRAL_UNDER_TSAN
// With TINDRAL_UNDER_TSAN set these replacements are left out and both counters stay at 0.
extern "C"
{
    // The C library's own entry points. Calling them directly avoids a dlsym lookup inside malloc,
    // which could itself allocate and so come back into malloc.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    // Counts first, then allocates as usual, so the code under test runs on as it would without
    // the counter. free is not replaced: memory given back during a block is not counted.
    void* malloc (size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        return __libc_malloc (size);
    }

    // Passes count and size on separately, which leaves the check for an overflowing product to
    // the C library.
    void* calloc (size_t count, size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        return __libc_calloc (count, size);
    }

    // Each call counts as one allocation, even where the C library could resize the memory in
    // place.
    void* realloc (void* pointer, size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        return __libc_memalign (alignment, size);
    }

    // Goes straight to the library's memalign rather than to the replacement above, so one request
    // is counted once.
    void* aligned_alloc (size_t alignment, size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        return __libc_memalign (alignment, size);
    }

    // Unlike the others it reports failure through its return value: 0 when memory was found, an
    // error number when it was not.
    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (counting)
        {
            allocations.fetch_add (1);
            tindralCountedAllocation();
        }
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12;
    }

    // Only the blocking lock is replaced. pthread_mutex_trylock keeps its library version, which
    // is why try-locks do not show in the count.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
        {
            locks.fetch_add (1);
            tindralCountedLock();
        }
        // Covers a lock taken during static start-up, before mutexLockResolved has been
        // initialised.
        if (realMutexLock == nullptr)
            realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return realMutexLock (mutex);
    }
}
#endif

namespace
{
    // Totals over a whole session. With one lock taken per notification, locks and notifications
    // come out equal unless something else locks as well.
    struct Counts { long allocations = 0, locks = 0, notifications = 0, noteOns = 0; };

    /** The engine tells the host of its own "Mode" and "SequencerBypass" changes from the
        audio thread; the framework sends each such notification under its parameter's
        listener lock. Counting them tells those locks apart from any other. */
    struct NotificationCounter : public juce::AudioProcessorParameter::Listener
    {
        // Atomic because the callback runs on whichever thread changes the parameter.
        std::atomic<long> count { 0 };
        void parameterValueChanged (int, float) override { count.fetch_add (1); }
        void parameterGestureChanged (int, bool) override { count.fetch_add (1); }
    };

    // Plays the same random session on either edition and returns what was counted inside
    // processBlock alone. Kind must offer model.parameters and model.channel besides the
    // AudioProcessor interface.
    template <typename Kind>
    Counts busySession (Kind& processor, int blocks)
    {
        using HostingSupport::TestPlayHead;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        // 1024 is the largest block drawn below, so no block exceeds what was prepared.
        processor.setRateAndBufferSizeDetails (48000.0, 1024);
        processor.prepareToPlay (48000.0, 1024);

        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        midi.ensureSize (2048); // what the framework's plug-in wrappers keep
        // The fixed seed gives the same session on every run, so a failure can be repeated.
        std::mt19937 random (7);
        std::vector<int> held;
        auto& parameters = processor.model.parameters;
        Counts counts;
        juce::int64 position = 0;
        NotificationCounter notifications;
        for (auto* parameter : processor.getParameters())
            parameter->addListener (&notifications);

        for (int block = 0; block < blocks; ++block)
        {
            // The shift is 0 to 4, giving 64, 128, 256, 512 or 1024 samples.
            const int size = 64 << (random() % 5); // 64 .. 1024
            midi.clear();

            // The musician and the host between blocks.
            if (block % 37 == 0)
            {
                // The old chord's note-offs are added first at sample 0. Events at one position
                // keep the order they were added in, so a new note on the same key at sample 0
                // still follows its release.
                for (int note : held)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                held.clear();
                // Between 0 and 4 notes; a 0 leaves no key held until the next chord. The same key
                // can be drawn twice, and then it is also released twice.
                const int chordSize = (int) (random() % 5);
                for (int i = 0; i < chordSize; ++i)
                {
                    held.push_back (40 + (int) (random() % 40));
                    midi.addEvent (juce::MidiMessage::noteOn (1, held.back(), (juce::uint8) (20 + random() % 100)),
                                   (int) (random() % (unsigned) size));
                }
            }
            if (block % 53 == 0)
                parameters.arp->setValueNotifyingHost (random() % 2 ? 1.0f : 0.0f);
            // Normalised 0, 0.5 or 1. This notifies listeners too, but with counting off, so
            // neither its lock nor its callback may enter the totals.
            if (block % 97 == 0)
                parameters.mode->setValueNotifyingHost ((float) (random() % 3) / 2.0f);
            if (block % 71 == 0)
                parameters.tempoMultiplier->setValueNotifyingHost ((float) (random() % 3) / 2.0f);
            if (block % 61 == 0)
                playHead.bpm = 40.0 + (double) (random() % 200);
            // The periods are different primes, so the changes keep meeting in new combinations;
            // in block 0 they all happen at once.
            if (block % 211 == 0)
                playHead.playing = ! playHead.playing;
            if (block % 89 == 0)
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (int) (random() % 16384)), 0);
            if (block % 131 == 0)
                parameters.globalTranspose->setValueNotifyingHost ((float) (random() % 49) / 48.0f);
            if (block % 157 == 0)
            {
                // Held over the edits and the publish, and released at the end of this scope,
                // before processBlock runs.
                const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
                auto& pattern = processor.model.channel.working;
                pattern.steps[random() % 16].shapeValue = (int) (random() % 9);
                pattern.globalSwing = (int) (random() % 60);
                pattern.noOfBarsIdx = (int) (random() % 4);
                pattern.timeSigIdx = (int) (random() % 11);
                // Delays from -480 to 479, so steps are moved both early and late.
                pattern.steps[random() % 16].delay = (float) (random() % 960) - 480.0f;
                processor.model.channel.publish();
            }

            // Refers to the first size samples of buffer without copying them, so one allocation
            // serves every block size.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, size);
            playHead.samples = position;

            // Reset for each block, after the edits above. Notifications must be reset with the
            // locks: those sent by the edits took uncounted locks and would make the two totals
            // differ.
            allocations = 0;
            locks = 0;
            notifications.count = 0;
            counting = true;
            processor.processBlock (view, midi);
            counting = false;
            counts.allocations += allocations.load();
            counts.locks += locks.load();
            counts.notifications += notifications.count.load();
            // processBlock has replaced the contents of midi with its output by now, so this must
            // be read before the next round clears it.
            for (const auto meta : midi)
                counts.noteOns += meta.getMessage().isNoteOn() ? 1 : 0;

            position += size;
        }
        // The counter is a local variable, so it has to be taken off each parameter before it goes
        // out of scope.
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (&notifications);
        processor.releaseResources();
        processor.setPlayHead (nullptr);
        return counts;
    }
}

TEST (Realtime, instrumentBlocksNeitherAllocateNorLock)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    Processor processor;
    processor.setHostType (1);
    const auto counts = busySession (processor, 20000);
    EXPECT_EQ (counts.allocations, 0);
    // Without a notification, equal counts of locks and notifications could just mean 0 and 0, and
    // the lock check would have tested nothing about them.
    EXPECT_GT (counts.notifications, 0) << "the session should make the engine change a mode";
    EXPECT_GT (counts.noteOns, 1000) << "the session should play";
    EXPECT_EQ (counts.locks, counts.notifications) << "a lock beside the host notifications";
}

TEST (Realtime, instrumentBlocksWithTheSamplerDoNotAllocate)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    // A short sine for the sampler to play across the keyboard.
    const auto file = TestHelpers::writeSineWav (24000);
    ASSERT_TRUE (file.existsAsFile());

    Processor processor;
    processor.setHostType (2);
    processor.sampler.getEngine().loadSample (file);
    TestHelpers::runMessageLoop (50);

    HostingSupport::Run run;
    run.length = 24000;
    run.play (processor);
    // Stops here if the sampler is silent, since a sampler with nothing to play would pass the
    // allocation check below without doing its work.
    ASSERT_GT (run.loudest, 0.01f) << "the sampler should sound";

    EXPECT_EQ (busySession (processor, 8000).allocations, 0);
}

TEST (Realtime, midiEffectBlocksNeitherAllocateNorLock)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    MfxProcessor processor;
    const auto counts = busySession (processor, 20000);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_GT (counts.notifications, 0) << "the session should make the engine change a mode";
    EXPECT_GT (counts.noteOns, 1000) << "the session should play";
    EXPECT_EQ (counts.locks, counts.notifications) << "a lock beside the host notifications";
}

namespace
{
    // stuck is the number of channel and key pairs whose last event was a note-on.
    struct FullKeyboardResult { long allocations = 0, noteOns = 0; int stuck = 0; };

    /** Every key held on each given channel (a key may be held twice), on a pattern of
        eight-hit steps at a fast tempo, in blocks of the largest prepared size; then all
        keys go up. Counts allocations during the blocks and notes left sounding. */
    template <typename Kind>
    FullKeyboardResult fullKeyboard (Kind& processor, std::vector<int> channels)
    {
        // 120 blocks of 4096 samples make about 10 seconds at 48 kHz. The keys are held from block
        // 1 to block 100, and the last 20 blocks leave about 1.7 seconds for the notes to end.
        constexpr int blockSize = 4096;
        HostingSupport::TestPlayHead playHead;
        playHead.bpm = 300.0;
        processor.setPlayHead (&playHead);
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        processor.model.parameters.tempoMultiplier.set (2);
        {
            const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
            auto& pattern = processor.model.channel.working;
            pattern.noOfBarsIdx = 3;
            for (auto& step : pattern.steps) { step.shapeValue = 8; step.applyShapeDefaults(); }
            processor.model.channel.publish();
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        FullKeyboardResult result;
        // Keyed by channel and note number, each entry overwritten by later events, so at the end
        // it holds the last state of each note. It grows only while counting is off.
        std::map<std::pair<int, int>, bool> sounding;

        for (int block = 0; block < 120; ++block)
        {
            midi.clear();
            for (int channel : channels)
                for (int key = 0; key < 128; ++key)
                {
                    // The key number is also the sample offset: key 60 goes down at sample 60. A
                    // channel listed twice gets two note-ons here and two note-offs in block 100.
                    if (block == 1)
                        midi.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 90), key);
                    if (block == 100)
                        midi.addEvent (juce::MidiMessage::noteOff (channel, key), key);
                }

            allocations = 0;
            counting = true;
            processor.processBlock (buffer, midi);
            counting = false;
            result.allocations += allocations.load();

            for (const auto meta : midi)
            {
                const auto m = meta.getMessage();
                if (m.isNoteOn())
                    ++result.noteOns;
                // isNoteOn is false for a note-on with velocity 0, so such an event is stored as a
                // release.
                if (m.isNoteOnOrOff())
                    sounding[{ m.getChannel(), m.getNoteNumber() }] = m.isNoteOn();
            }
        }

        for (const auto& [key, on] : sounding)
            result.stuck += on ? 1 : 0;
        processor.releaseResources();
        processor.setPlayHead (nullptr);
        return result;
    }
}

TEST (Realtime, everyKeyHeldPlaysWithoutAllocatingAndLeavesNoNoteSounding)
{
    struct Case { const char* name; std::vector<int> channels; };
    const Case cases[] = {
        { "128 keys on each of two channels", { 1, 2 } },
        { "every key held twice on one channel", { 1, 1 } },
    };

    for (const auto& c : cases)
    {
        // Each combination gets a new processor, so no note or setting carries over from the one
        // before.
        for (bool effect : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (effect ? ", midi effect" : ", instrument"));
            FullKeyboardResult result;
            if (effect)
            {
                MfxProcessor processor;
                result = fullKeyboard (processor, c.channels);
            }
            else
            {
                Processor processor;
                processor.setHostType (1);
                result = fullKeyboard (processor, c.channels);
            }
            EXPECT_EQ (result.allocations, 0);
            // Both cases hold 256 notes. Times 8 hits a step and at least 20 steps, that is 40960
            // note-ons to exceed.
            EXPECT_GT (result.noteOns, 256 * 8 * 20) << "every held key plays on every hit";
            EXPECT_EQ (result.stuck, 0);
        }
    }
}

TEST (Realtime, hostedPluginReportsOnTheAudioThreadNeitherAllocateNorLock)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    // A hosted instrument moving its parameters from the audio thread (a VST2's
    // automation): the reports are picked up by the message thread, which links the
    // learning slot or tells the host of a change.
    struct Hosted : FakePluginInstance
    {
        Hosted()
        {
            // Indices 0 to 3; the reports below move index 2. The cast calls AudioProcessor's own
            // addParameter whatever the derived classes do with that name. The processor owns the
            // parameters it is given.
            for (int i = 0; i < 4; ++i)
                static_cast<juce::AudioProcessor&> (*this).addParameter (new juce::AudioParameterFloat ({ "p" + juce::String (i), 1 }, "P" + juce::String (i), 0.0f, 1.0f, 0.5f));
        }
    };

    enum Report { unlinkedMove, learningMove, stateChange };
    for (auto report : { unlinkedMove, learningMove, stateChange })
    {
        SCOPED_TRACE ((int) report);
        Processor processor;
        auto owned = std::make_unique<Hosted>();
        // Ownership moves to the forwarder on the next line; this pointer remains to name the
        // sender of the reports.
        auto* hosted = owned.get();
        processor.forwarder.setPlugin (std::move (owned), &processor.hostManager);
        // Lets messages left by the plug-in's arrival run first, so that they are not taken for
        // the report's effect later.
        TestHelpers::runMessageLoop (30);

        auto& table = processor.model.parameters.forwardingParameters;
        if (report == learningMove)
            table.learnSlot = 5;
        // The marker's move shows the report reaching the host.
        processor.changeReporter.setWay (ZB::Audio::ProjectChangeReporter::Way::markerMove);
        const bool dummyBefore = processor.model.parameters.dummy->get();

        long reportAllocations = 0, reportLocks = 0;
        // A second thread stands in for the audio thread, so the report does not arrive on the
        // message thread. The counting flag is set inside it because the flag belongs to one
        // thread.
        std::thread audio ([&]
        {
            allocations = 0;
            locks = 0;
            counting = true;
            if (report == stateChange)
                processor.hostManager.audioProcessorChanged (hosted, juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
            else
                processor.hostManager.audioProcessorParameterChanged (hosted, 2, 0.25f);
            counting = false;
            reportAllocations = allocations.load();
            reportLocks = locks.load();
        });
        // After the join the copied counts can be read here. The message loop runs only
        // afterwards, so what the report leads to is handled outside the counted stretch.
        audio.join();
        EXPECT_EQ (reportAllocations, 0);
        EXPECT_EQ (reportLocks, 0);

        // In the learning case slot 5 must end up pointing at parameter 2, the one that moved. In
        // the other two the marker parameter must flip from the value read before the report.
        if (report == learningMove)
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return table.getSlot (5)->getTargetIndex() == 2; }));
        else
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return processor.model.parameters.dummy->get() != dummyBefore; }));
    }
}

// Checks the measuring itself: a zero in the tests above means something only if these counters do
// move.
TEST (Realtime, theCountersSeeAllocationsAndLocks)
{
    TINDRAL_SKIP_WHERE_COUNTERS_STEP_ASIDE();
    allocations = 0;
    locks = 0;
    juce::CriticalSection section;
    counting = true;
    {
        // One allocation for the vector and at least one for the growing MidiBuffer. How often the
        // buffer allocates is the library's affair, hence at least 2 below, while the one scoped
        // lock must count exactly once.
        std::vector<int> values (100);
        juce::MidiBuffer grown;
        grown.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        const juce::ScopedLock sl (section);
    }
    counting = false;
    EXPECT_GE (allocations.load(), 2);
    EXPECT_EQ (locks.load(), 1);
    EXPECT_TRUE (mutexLockResolved);
}
