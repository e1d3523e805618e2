// The capture: tick times on a running sample total, the file written by the
// writer thread, the counter moving only for a complete file, failures reported.
#include "engine/MidiCapture.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    // Multiplied by 60 this gives samples per minute, the unit countBlock is passed. At 120 bpm
    // and 240 ticks per quarter, 100 samples make one tick, so a block of 512 lasts 5.12 ticks.
    constexpr double rate = 48000.0;

    struct Fixture
    {
        // Declared before the capture, which counts into it, so that it is destroyed after the
        // capture.
        std::atomic<int> written { 0 };
        MidiCapture capture { written };
        juce::File file;

        Fixture()
        {
            // Nothing here makes the "sub" folder, so a written take also shows that the capture
            // creates missing folders.
            file = TestHelpers::makeTempFolder ("capture").getChildFile ("sub/take.mid");
            capture.setTargetFile (file);
        }

        // Polls for about two seconds at most and returns false when the writer is still busy, so
        // a stuck writer fails a test instead of hanging it.
        bool waitForWriter()
        {
            for (int i = 0; i < 400; ++i)
            {
                if (! capture.isWriterBusy())
                    return true;
                juce::Thread::sleep (5);
            }
            return false;
        }

        /** One engine block: optional hit start, the count, then the copy. */
        void block (int length, std::vector<std::pair<int, juce::MidiMessage>> events, bool requested,
                    double tempo = 120.0, bool hitStarts = false)
        {
            // Only the block that starts a hit passes true here; later blocks of the same capture
            // just count and copy.
            if (hitStarts)
                capture.hitStarted (requested, 4, 4, tempo);
            capture.countBlock (requested, length, rate * 60.0, tempo);
            juce::MidiBuffer output;
            // The MIDI buffer sorts by position and keeps the given order for events at the same
            // sample.
            for (auto& [position, message] : events)
                output.addEvent (message, position);
            capture.copyEvents (output, requested);
        }

        juce::MidiMessageSequence readTrack()
        {
            juce::MidiFile midi;
            juce::FileInputStream in (file);
            // These are EXPECTs because an ASSERT cannot be used in a function that returns a
            // value. A missing track therefore comes back as an empty sequence, and the caller's
            // own checks fail.
            EXPECT_TRUE (in.openedOk());
            EXPECT_TRUE (midi.readFrom (in));
            EXPECT_EQ (midi.getTimeFormat(), MidiCapture::ticksPerQuarterNote);
            EXPECT_EQ (midi.getNumTracks(), 1);
            return midi.getNumTracks() > 0 ? *midi.getTrack (0) : juce::MidiMessageSequence();
        }

        static std::vector<double> noteOnTicks (const juce::MidiMessageSequence& track)
        {
            std::vector<double> ticks;
            for (auto* holder : track)
                if (holder->message.isNoteOn())
                    ticks.push_back (holder->message.getTimeStamp());
            return ticks;
        }
    };

    juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
}

TEST (MidiCapture, eventTimesFollowTheRunningSampleTotal)
{
    struct Case
    {
        const char* name;
        double tempo;
        std::vector<int> blockLengths;        // first block holds the origin note at originPosition
        int originPosition;
        int lastBlockPosition;                // a note in the last block
        double expectedTick;                  // written (rounded) tick of that note
    };
    // Each tick is samples after the origin / (rate * 60) * tempo * 240. The third row has 512 -
    // 300 + 100 = 312 samples, so 3.12 ticks, written as 3.
    const Case cases[] = {
        { "one beat later", 120.0, { 512, 23488, 512 }, 0, 0, 240.0 },          // 24000 samples after the origin
        { "twice the tempo", 240.0, { 512, 23488, 512 }, 0, 0, 480.0 },
        { "next block", 120.0, { 512, 512 }, 300, 100, 3.0 },                    // 3.12 ticks
        { "varying blocks", 120.0, { 300, 700, 128, 4096, 64 }, 200, 10, 0.0 },  // computed below
    };

    for (const auto& c : cases)
    {
        Fixture f;
        const auto count = c.blockLengths.size();
        for (size_t i = 0; i < count; ++i)
        {
            std::vector<std::pair<int, juce::MidiMessage>> events;
            if (i == 0)
                events.push_back ({ c.originPosition, on (60) });
            if (i == count - 1)
                events.push_back ({ c.lastBlockPosition, on (62) });
            f.block (c.blockLengths[i], events, true, c.tempo, i == 0);
        }
        f.block (512, {}, false, c.tempo); // the request went away: the file is handed over
        ASSERT_TRUE (f.waitForWriter()) << c.name;
        ASSERT_EQ (f.written.load(), 1) << c.name;

        double expected = c.expectedTick;
        // The table's 0.0 is replaced here. The blocks before the last add up to 300 + 700 + 128 +
        // 4096 = 5224 samples; with 10 - 200 that makes 5034, or 50.34 ticks, written as 50.
        if (std::string (c.name) == "varying blocks")
        {
            double before = 0.0;
            // The last block's length is left out, because the note's position already counts from
            // that block's start.
            for (size_t i = 0; i + 1 < count; ++i)
                before += c.blockLengths[i];
            expected = std::round ((c.lastBlockPosition - c.originPosition + before) / (rate * 60.0) * c.tempo * 240.0);
        }

        const auto track = f.readTrack();
        const auto ticks = Fixture::noteOnTicks (track);
        ASSERT_EQ (ticks.size(), 2u) << c.name;
        // The first note is the origin of the file, wherever it sat in its block: at sample 300 in
        // the third row it still lands on tick 0.
        EXPECT_EQ (ticks[0], 0.0) << c.name;
        EXPECT_EQ (ticks[1], expected) << c.name;
    }
}

TEST (MidiCapture, fileHasNameTimeSignatureAndTempoFirst)
{
    Fixture f;
    f.capture.hitStarted (true, 6, 8, 240.0);
    f.capture.hitStarted (true, 6, 8, 240.0); // skipped and started in one block: one header only
    // The hit flag stays false here, since both starts were already given by hand above.
    f.block (512, { { 0, on (60) }, { 400, juce::MidiMessage::noteOff (1, 60) } }, true, 240.0);
    f.block (512, {}, false, 240.0);
    ASSERT_TRUE (f.waitForWriter());
    ASSERT_EQ (f.written.load(), 1);

    const auto track = f.readTrack();
    // Counted and not just looked for, so that a second header from the repeated start would show.
    int names = 0, signatures = 0, tempos = 0;
    for (auto* holder : track)
    {
        const auto& m = holder->message;
        if (m.isTrackNameEvent()) { ++names; EXPECT_EQ (m.getTextFromTextMetaEvent(), "Orvel Sequence"); }
        if (m.isTimeSignatureMetaEvent())
        {
            ++signatures;
            int n = 0, d = 0;
            m.getTimeSignatureInfo (n, d);
            EXPECT_EQ (n, 6);
            EXPECT_EQ (d, 8);
        }
        // 240 bpm is 60 / 240 = 0.25 seconds per quarter note.
        if (m.isTempoMetaEvent()) { ++tempos; EXPECT_NEAR (m.getTempoSecondsPerQuarterNote(), 0.25, 1e-9); }
    }
    EXPECT_EQ (names, 1);
    EXPECT_EQ (signatures, 1);
    EXPECT_EQ (tempos, 1);
}

TEST (MidiCapture, counterMovesOnlyForCompleteFilesAndEachCaptureReplacesTheLast)
{
    Fixture f;
    for (int take = 1; take <= 2; ++take)
    {
        f.block (512, { { 0, on (60 + take) } }, true, 120.0, true);
        for (int i = 0; i < 20; ++i)
            f.block (512, { { 10, on (70) }, { 20, juce::MidiMessage::noteOff (1, 70) } }, true);
        // Waiting in the middle of the capture lets the writer finish what is queued, so the next
        // check does not merely run ahead of it.
        EXPECT_TRUE (f.waitForWriter());
        EXPECT_EQ (f.written.load(), take - 1) << "no file while the capture runs";
        f.block (512, {}, false);
        ASSERT_TRUE (f.waitForWriter());
        EXPECT_EQ (f.written.load(), take);
        const auto track = f.readTrack();
        // One opening note and twenty more make 21. The second take has 21 as well, not 42, so it
        // replaced the first.
        EXPECT_EQ (Fixture::noteOnTicks (track).size(), 21u);
    }
    // The note counts above rely on no event having been lost on its way to the writer.
    EXPECT_EQ (f.capture.getDroppedEventCount(), 0);
}

TEST (MidiCapture, aFailedWriteIsReportedAndNotCounted)
{
    Fixture f;
    auto blocker = TestHelpers::makeTempFolder ("blocked").getChildFile ("plain-file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The parent of this path is a plain file, so no folder can be made there and the write has to
    // fail.
    f.capture.setTargetFile (blocker.getChildFile ("take.mid")); // its folder cannot be made

    f.block (512, { { 0, on (60) } }, true, 120.0, true);
    f.block (512, {}, false);
    // The writer must become idle after a failure too, or this wait would time out.
    ASSERT_TRUE (f.waitForWriter());
    EXPECT_EQ (f.written.load(), 0);
    EXPECT_EQ (f.capture.getFailedWriteCount(), 1);
    EXPECT_TRUE (f.capture.getLastError().isNotEmpty());
}

TEST (MidiCapture, noHitMeansNoFile)
{
    Fixture f;
    for (int i = 0; i < 5; ++i)
        f.block (512, { { 0, on (60) } }, true); // requested, but no hit started a capture
    // The request ends with no capture open, so there is nothing to hand over, and that must not
    // count as a failed write either.
    f.block (512, {}, false);
    ASSERT_TRUE (f.waitForWriter());
    EXPECT_EQ (f.written.load(), 0);
    EXPECT_EQ (f.capture.getFailedWriteCount(), 0);
    EXPECT_FALSE (f.file.exists());
}

TEST (MidiCapture, aCaptureEndingAtShutdownIsStillWritten)
{
    // Declared outside the inner scope so that it can still be read once the capture is gone. The
    // capture is built by hand because a Fixture would keep it alive until the end of the test.
    std::atomic<int> written { 0 };
    const auto file = TestHelpers::makeTempFolder ("shutdown").getChildFile ("take.mid");
    {
        MidiCapture capture (written);
        capture.setTargetFile (file);
        capture.hitStarted (true, 4, 4, 120.0);
        capture.countBlock (true, 256, rate * 60.0, 120.0);
        juce::MidiBuffer output;
        output.addEvent (on (60), 3);
        capture.copyEvents (output, true);
        // The request ends here and the scope closes at once, with no wait for the writer. The
        // checks below hold only if destroying the capture finishes the file first.
        capture.countBlock (false, 256, rate * 60.0, 120.0);
    }
    EXPECT_EQ (written.load(), 1);
    EXPECT_TRUE (file.existsAsFile());
}

TEST (MidiCapture, idleWritersSleepAndACaptureWakesItsOwn)
{
    // Twenty instances play for a second without capturing: no writer wakes. Then one
    // capture wakes its own writer (a few times, not once per event) and is written.
    std::vector<std::unique_ptr<Fixture>> instances;
    // Held by pointer, since a Fixture contains an atomic and cannot be moved when the vector
    // grows.
    for (int i = 0; i < 20; ++i)
        instances.push_back (std::make_unique<Fixture>());

    const auto start = juce::Time::getMillisecondCounter();
    // Measured in real time and not in blocks, so a writer that polled on a timer would have a
    // full second to show up.
    while (juce::Time::getMillisecondCounter() - start < 1000)
    {
        // Events are offered in each block but never requested, so copying them must not wake the
        // writer.
        for (auto& f : instances)
            f->block (512, { { 0, on (60) }, { 100, juce::MidiMessage::noteOff (1, 60) } }, false);
        juce::Thread::sleep (10);
    }

    int idleWakeups = 0;
    for (auto& f : instances)
        idleWakeups += f->capture.getWriterWakeups();
    EXPECT_EQ (idleWakeups, 0);

    auto& f = *instances.front();
    f.block (512, { { 0, on (60) } }, true, 120.0, true);
    for (int i = 0; i < 50; ++i)
        f.block (512, { { 10, on (62) }, { 200, juce::MidiMessage::noteOff (1, 62) } }, true);
    f.block (512, {}, false);
    ASSERT_TRUE (f.waitForWriter());
    EXPECT_EQ (f.written.load(), 1);
    EXPECT_GE (f.capture.getWriterWakeups(), 1);
    // The capture copies 1 + 50 * 2 = 101 note events, and the limit leaves two wakeups beyond
    // those. The lower bound shows that the counter moves at all, which gives the zero above its
    // meaning.
    EXPECT_LE (f.capture.getWriterWakeups(), 103); // at most one per queued record
    for (size_t i = 1; i < instances.size(); ++i)
        EXPECT_EQ (instances[i]->capture.getWriterWakeups(), 0);
}

TEST (MidiCapture, aTempoChangeGoesIntoTheTrackAndLaterTicksAddUpAtTheNewTempo)
{
    // One beat at 120 (24000 samples = 240 ticks), then the same samples at 240: the
    // track says 240 from tick 240 on, and a note 24000 samples later lands 480 ticks on.
    Fixture f;
    f.block (512, { { 0, on (60) } }, true, 120.0, true);
    // 512 + 23488 = 24000 samples, so the next block begins exactly on the beat and the new tempo
    // starts at tick 240.
    f.block (23488, {}, true, 120.0);
    f.block (512, { { 0, on (62) } }, true, 240.0);
    f.block (23488, {}, true, 240.0);
    f.block (512, { { 0, on (64) } }, true, 240.0);
    f.block (512, {}, false, 240.0);
    ASSERT_TRUE (f.waitForWriter());
    ASSERT_EQ (f.written.load(), 1);

    const auto track = f.readTrack();
    // Ticks in a MIDI file are whole numbers, so comparing doubles exactly is fine here.
    EXPECT_EQ (Fixture::noteOnTicks (track), (std::vector<double> { 0.0, 240.0, 720.0 }));
    std::vector<std::pair<double, double>> tempos;
    for (auto* holder : track)
        if (holder->message.isTempoMetaEvent())
            tempos.push_back ({ holder->message.getTimeStamp(), holder->message.getTempoSecondsPerQuarterNote() });
    // One entry for the start and one for the change: the blocks that repeat a tempo must add
    // none.
    EXPECT_EQ (tempos, (std::vector<std::pair<double, double>> { { 0.0, 0.5 }, { 240.0, 0.25 } }));
}

TEST (MidiCapture, notesSoundingWhenTheCaptureStopsEndWhereItStopped)
{
    // 60 ends inside the capture; 62 and 64 (two channels) still sound when the request
    // goes away: both end at the end of the last captured block (1024 samples = 10.24 ticks).
    Fixture f;
    f.block (512, { { 0, on (60) } }, true, 120.0, true);
    // The note-off for 60 lies at 512 + 10 = 522 samples, or 5.22 ticks, written as 5.
    f.block (512, { { 10, juce::MidiMessage::noteOff (1, 60) }, { 20, on (62) },
                    { 30, juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90) } }, true);
    f.block (512, {}, false);
    ASSERT_TRUE (f.waitForWriter());

    auto track = f.readTrack();
    // Links each note-on to the later note-off of the same key and channel. One without an end
    // keeps a null pointer, which the ASSERT below catches before it is used.
    track.updateMatchedPairs();
    std::vector<std::tuple<int, int, double>> ends; // channel, note, tick
    for (auto* holder : track)
    {
        if (! holder->message.isNoteOn())
            continue;
        ASSERT_NE (holder->noteOffObject, nullptr) << holder->message.getNoteNumber();
        const auto& off = holder->noteOffObject->message;
        ends.push_back ({ off.getChannel(), off.getNoteNumber(), off.getTimeStamp() });
    }
    // In order of the note-ons, not of the ends. The 10.24 ticks of the stop are written as 10.
    EXPECT_EQ (ends, (std::vector<std::tuple<int, int, double>> { { 1, 60, 5.0 }, { 1, 62, 10.0 }, { 2, 64, 10.0 } }));
}
