// A real processor played with keys held while the musician changes what plays: the
// mode, and the tempo multiplier in the middle of a capture.
#include "HostingSupport.h"
#include "engine/Processor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <map>
#include <thread>

using HostingSupport::Played;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** A processor with no sound source, driven block by block on one timeline. */
    struct Session
    {
        Processor processor;
        HostingSupport::TestPlayHead playHead;
        juce::int64 position = 0;
        std::vector<Played> played;
        std::vector<std::pair<juce::int64, juce::MidiMessage>> input; // absolute times, in order

        Session()
        {
            processor.setHostType (1);
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
        }

        ~Session()
        {
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        void press (juce::int64 time, std::initializer_list<int> notes)
        {
            for (int note : notes)
                input.push_back ({ time, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
        }

        void release (juce::int64 time, std::initializer_list<int> notes)
        {
            for (int note : notes)
                input.push_back ({ time, juce::MidiMessage::noteOff (1, note) });
        }

        /** One block; the callback (if any) sees the processor right after it. */
        void block()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (const auto& [time, message] : input)
                if (time >= position && time < position + blockSize)
                    midi.addEvent (message, (int) (time - position));

            playHead.samples = position;
            processor.processBlock (buffer, midi);

            HostingSupport::collectNotes (midi, position, played);
            position += blockSize;
        }

        void playUntil (juce::int64 end)
        {
            while (position < end)
                block();
        }

        /** As the editor's mode arrows choose a mode. */
        void chooseMode (int mode)
        {
            auto& holder = processor.model.parameters.mode;
            holder->beginChangeGesture();
            holder.set (mode);
            holder->endChangeGesture();
            processor.model.currentStep.store (-1);
        }

        void setCapture (bool on)
        {
            const SequenceStateChannel::ScopedWrite write (processor.model.channel.getWriterLock());
            processor.model.channel.working.captureToMidiFile = on;
            processor.model.channel.publish();
        }
    };

    /** The notes sounding after the events before `time` (all on channel 1). */
    std::map<int, bool> soundingBefore (const std::vector<Played>& played, juce::int64 time)
    {
        std::map<int, bool> sounding;
        for (const auto& e : played)
            if (e.position < time)
                sounding[e.note] = e.on;
        std::erase_if (sounding, [] (const auto& entry) { return ! entry.second; });
        return sounding;
    }
}

TEST (PlayingThroughChanges, modeChangesWithKeysHeldEndWhatSoundsAndTheKeysPlayOnInTheNewMode)
{
    // A chord held through PERFORM -> DAW -> SHAPE HOLD -> PERFORM, one switch a second
    // (at block starts); then released.
    Session s;
    s.press (100, { 60, 64, 67 });
    const std::vector<std::pair<juce::int64, int>> switches {
        { 94 * blockSize, dawMode }, { 188 * blockSize, shapeHoldMode }, { 282 * blockSize, performMode } };
    const juce::int64 end = 376 * blockSize;
    s.release (end + 100, { 60, 64, 67 });

    for (const auto& [time, mode] : switches)
    {
        s.playUntil (time);
        s.chooseMode (mode);
    }
    s.playUntil (end + 24000);

    for (size_t i = 0; i < switches.size(); ++i)
    {
        const auto at = switches[i].first;
        const auto next = i + 1 < switches.size() ? switches[i + 1].first : end;
        SCOPED_TRACE ("switch at " + std::to_string (at) + " to mode " + std::to_string (switches[i].second));

        // What sounded ends at the switch ...
        const auto sounding = soundingBefore (s.played, at);
        EXPECT_FALSE (sounding.empty()) << "the chord should be sounding at the switch";
        for (const auto& [note, on] : sounding)
            EXPECT_TRUE (std::any_of (s.played.begin(), s.played.end(), [&, n = note] (const Played& e)
                         { return e.position == at && e.note == n && ! e.on; })) << "note " << note << " is left on";

        // ... and the held keys drive the new mode at once, as a fresh press, and on.
        std::vector<juce::int64> ons;
        for (const auto& e : s.played)
            if (e.on && e.position >= at && e.position < next)
                ons.push_back (e.position);
        ASSERT_GE (ons.size(), 6u) << "the pattern should go on playing";
        EXPECT_EQ (ons.front(), at);
    }

    EXPECT_TRUE (soundingBefore (s.played, s.position).empty()) << "a note is left on after the release";
}

TEST (PlayingThroughChanges, aCaptureAcrossTempoMultiplierChangesReadsBackAsTheEngineSentIt)
{
    // A chord held while capturing; the multiplier goes 1x -> 2x -> 1/2x; the capture stops
    // while the chord still plays. Read back through its tempo map, the file holds every
    // note-on and note-off the engine sent, at the time it sent it, and ends the notes that
    // were sounding at the stop.
    Session s;
    s.setCapture (true);
    s.press (100, { 60, 64, 67 });
    auto& multiplier = s.processor.model.parameters.tempoMultiplier;

    s.playUntil (141 * blockSize);
    multiplier.set (2);
    s.playUntil (282 * blockSize);
    multiplier.set (0);
    s.playUntil (423 * blockSize);

    const auto before = s.processor.editorState.captureWrittenCounter.load();
    s.setCapture (false);
    juce::int64 stop = -1;
    for (int i = 0; i < 2000 && stop < 0; ++i)
    {
        const auto blockStart = s.position;
        s.block();
        if (! s.processor.engine.getPlayingState().captureToMidiFile)
            stop = blockStart; // the block that saw the request gone is not captured
    }
    ASSERT_GE (stop, 0);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return s.processor.editorState.captureWrittenCounter.load() != before; }));
    ASSERT_EQ (s.processor.capture.getFailedWriteCount(), 0);

    // What the engine sent while capturing: tick 0 is the first hit (at sample 100, the
    // last event of the first block); the notes still on end at the stop.
    struct Heard { double seconds; int note; bool on; };
    std::vector<Heard> expected;
    const juce::int64 origin = 100;
    for (const auto& e : s.played)
        if (e.position < stop)
            expected.push_back ({ (double) (e.position - origin) / rate, e.note, e.on });
    for (const auto& [note, on] : soundingBefore (s.played, stop))
        expected.push_back ({ (double) (stop - origin) / rate, note, false });

    juce::FileInputStream in (s.processor.editorState.captureFile);
    ASSERT_TRUE (in.openedOk());
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in));
    ASSERT_EQ (file.getNumTracks(), 1);
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence track (*file.getTrack (0));
    std::vector<Heard> read;
    int tempoChanges = 0;
    for (auto* holder : track)
    {
        const auto& m = holder->message;
        if (m.isNoteOnOrOff())
            read.push_back ({ m.getTimeStamp(), m.getNoteNumber(), m.isNoteOn() });
        tempoChanges += m.isTempoMetaEvent() ? 1 : 0;
    }
    EXPECT_EQ (tempoChanges, 3);

    track.updateMatchedPairs();
    for (auto* holder : track)
        if (holder->message.isNoteOn())
            EXPECT_NE (holder->noteOffObject, nullptr) << "note " << holder->message.getNoteNumber() << " never ends";

    // Note for note, within the file's resolution (a tick is 4.2 ms at the slowest tempo).
    ASSERT_EQ (read.size(), expected.size());
    std::vector<bool> used (read.size(), false);
    int unmatched = 0;
    for (const auto& e : expected)
    {
        bool found = false;
        for (size_t i = 0; i < read.size() && ! found; ++i)
            if (! used[i] && read[i].note == e.note && read[i].on == e.on && std::abs (read[i].seconds - e.seconds) < 0.005)
                used[i] = found = true;
        if (! found && ++unmatched <= 5)
            ADD_FAILURE() << (e.on ? "note-on " : "note-off ") << e.note << " at " << e.seconds << " s is not in the file";
    }
    EXPECT_EQ (unmatched, 0);
}

TEST (PlayingThroughChanges, playingNeverWritesTheWorkingPatternTheEditorReads)
{
    // Random steps redrawn as they play and a run that ends on a step to select: while the
    // audio thread plays, the working pattern (which the editor reads and snapshots without
    // a lock) stays as the editor left it; the message thread then takes the changes in.
    Session s;
    {
        const SequenceStateChannel::ScopedWrite write (s.processor.model.channel.getWriterLock());
        auto& working = s.processor.model.channel.working;
        working.steps[1].isRandom = working.steps[2].isRandom = true;
        working.selectLastPlayedStep = true;
        s.processor.model.channel.publish();
    }
    s.press (100, { 60, 64 });
    s.release (8 * 24000 + 30000, { 60, 64 }); // during step 1 of the third cycle
    const auto before = s.processor.model.channel.working;
    const int shapesShown = s.processor.editorState.shapeChangedCounter.load();

    // The player waits for a new snapshot before it starts and again half-way, so the editor
    // certainly reads while it plays, however the two threads are scheduled.
    std::atomic<bool> playing { true };
    std::atomic<int> snapshots { 0 };
    std::thread audio ([&]
    {
        for (const juce::int64 end : { 5 * 24000, 10 * 24000 })
        {
            for (const int seen = snapshots.load(); snapshots.load() == seen;)
                std::this_thread::yield();
            s.playUntil (end);
        }
        playing = false;
    });
    int differences = 0;
    while (playing.load())
    {
        PatternSnapshot snapshot;
        s.processor.editorState.makeSnapshot (snapshot);
        differences += snapshot.steps != before.steps || s.processor.model.channel.working.selectedStep != before.selectedStep;
        ++snapshots;
    }
    audio.join();
    EXPECT_GE (snapshots.load(), 2);
    EXPECT_EQ (differences, 0);

    ASSERT_TRUE (s.processor.editorState.takePlayedChanges());
    const auto& working = s.processor.model.channel.working;
    EXPECT_EQ (working.selectedStep, 1);
    EXPECT_FALSE (s.processor.model.sequenceTabShown.load());
    EXPECT_EQ (s.processor.editorState.shapeChangedCounter.load(), shapesShown + 1);
    s.block();
    for (int step : { 1, 2 })
        EXPECT_EQ (s.processor.engine.getPlayingState().steps[(size_t) step], working.steps[(size_t) step])
            << "the engine plays what the editor shows: step " << step;
}
