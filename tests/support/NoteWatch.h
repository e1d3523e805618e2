#pragma once
// Watches the MIDI a running pattern sends, block by block, for the three ways it can go
// wrong while keys are held: a note left on, a note turned on twice, and silence.
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <string>

namespace NoteWatch
{
    /** What the watcher is told about the moment a block plays in. */
    struct Situation
    {
        /** The longest a hit may sound, in samples, at the tempo in force. */
        double longestHit = 0.0;
        /** How long the pattern may be silent while it should play (one cycle, in samples). */
        double longestSilence = 0.0;
        /** Whether the pattern should be playing now: keys that drive it are held, the
            transport runs and its cycle has a filled step. */
        bool shouldPlay = false;
        /** A note-on of this velocity is a key passed on as it came: it may sound for as
            long as its key stays down (keyHeld tells). */
        int passedVelocity = -1;
        std::array<bool, 16 * 128> keyHeld {};
    };

    class Watcher
    {
    public:
        /** Takes one block's output (blockStart: its first sample on the run's timeline);
            returns an empty text, or what went wrong. */
        std::string block (const juce::MidiBuffer& midi, juce::int64 blockStart, int blockLength, const Situation& now)
        {
            std::string failure;
            for (const auto meta : midi)
            {
                const auto m = meta.getMessage();
                if (! (m.isNoteOn() || m.isNoteOff()))
                    continue;
                const int key = (m.getChannel() - 1) * 128 + m.getNoteNumber();
                auto& note = notes[(size_t) key];
                const auto at = blockStart + meta.samplePosition;
                if (m.isNoteOn())
                {
                    if (note.on && failure.empty())
                        failure = "note " + std::to_string (m.getNoteNumber()) + " on channel " + std::to_string (m.getChannel())
                                + " turned on at " + std::to_string (at) + " while still on since " + std::to_string (note.since);
                    note = { true, at, m.getVelocity() == now.passedVelocity, now.longestHit, m.getVelocity() };
                    lastNoteOn = at;
                }
                else
                {
                    note.on = false;
                }
            }

            const auto end = blockStart + blockLength;
            for (int key = 0; key < (int) notes.size(); ++key)
            {
                auto& note = notes[(size_t) key];
                if (! note.on)
                    continue;
                note.longestHit = std::max (note.longestHit, now.longestHit);
                if (note.passed && now.keyHeld[(size_t) key])
                {
                    note.since = end; // a key passed on sounds while it is held
                    continue;
                }
                if ((double) (end - note.since) > note.longestHit + blockLength && failure.empty())
                    failure = "note " + std::to_string (key % 128) + " on channel " + std::to_string (key / 128 + 1)
                            + " (velocity " + std::to_string (note.velocity) + ") turned on at " + std::to_string (note.since)
                            + " is still on at " + std::to_string (end) + " (longest hit " + std::to_string ((int) note.longestHit) + ")";
            }

            if (! now.shouldPlay)
                silentSince = -1;
            else
            {
                if (silentSince < 0)
                    silentSince = blockStart;
                const auto since = std::max (silentSince, lastNoteOn);
                if ((double) (end - since) > now.longestSilence + blockLength && failure.empty())
                    failure = "no note-on from " + std::to_string (since) + " to " + std::to_string (end)
                            + " while the pattern should play";
            }
            return failure;
        }

        /** Something changed that may rightly start the pattern afresh: silence counts from here. */
        void restartSilence (juce::int64 at) { lastNoteOn = std::max (lastNoteOn, at); }

        int notesOn() const
        {
            int count = 0;
            for (const auto& note : notes)
                count += note.on ? 1 : 0;
            return count;
        }

    private:
        struct Note
        {
            bool on = false;
            juce::int64 since = 0;
            bool passed = false;
            double longestHit = 0.0;
            int velocity = 0;
        };
        std::array<Note, 16 * 128> notes {};
        juce::int64 silentSince = -1, lastNoteOn = -1;
    };
}
