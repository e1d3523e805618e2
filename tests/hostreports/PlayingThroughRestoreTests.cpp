// The built plug-ins, played by hosts of their own kind with a chord held and the transport
// running, while a state arrives in the middle of a hit: the hit ends on time and the
// state's pattern plays from the next step.
#include "PlayedBlock.h"
#include "Vst2Host.h"
#include "Vst3Host.h"
#include "support/NoteWatch.h"
#include "support/TestHelpers.h"
#include "engine/Processor.h"
#include "mfx/MfxProcessor.h"
#include <gtest/gtest.h>

using namespace HostReports;

namespace
{
    constexpr int blockSize = 512;
    constexpr juce::int64 stepSamples = 24000;  // 120 bpm at 48 kHz
    const std::vector<int> chord { 48, 55, 60, 63 };

    /** A state of the edition in DAW mode: one 4/4 bar whose only hit is step 4's (gate
        95 %), or the default pattern in 3/4. */
    template <typename Edition>
    juce::MemoryBlock stateWith (bool shortened)
    {
        Edition edition;
        edition.model.parameters.mode.set (dawMode);
        {
            const SequenceStateChannel::ScopedWrite lock (edition.model.channel.getWriterLock());
            auto& pattern = edition.model.channel.working;
            if (shortened)
            {
                pattern = SequenceState();
                pattern.timeSigIdx = 1;
            }
            else
            {
                for (int i = 0; i < 3; ++i)
                    pattern.steps[(size_t) i].shapeValue = 0;
                pattern.steps[3].shapeValue = 1;
                pattern.steps[3].applyShapeDefaults();
                pattern.steps[3].gateVec[0] = 95;
                pattern.steps[3].updateAccentThreshold();
                pattern.steps[3].updateAccents();
            }
            edition.model.channel.publish();
        }
        juce::MemoryBlock block;
        edition.getStateInformation (block);
        return block;
    }

    /** Plays the host for twelve steps with the chord held from sample 100; the shortened
        state is restored at the first block start after step 4's hit began. Returns what
        went wrong, or nothing. */
    template <typename Host>
    std::string playThroughRestore (Host& host, const juce::MemoryBlock& shortened)
    {
        const juce::int64 hitStart = 3 * stepSamples + 100;
        const juce::int64 hitEnd = hitStart + stepSamples * 95 / 100;
        bool restored = false;
        NoteWatch::Watcher watcher;
        std::string failure;

        while (host.position < 12 * stepSamples)
        {
            std::vector<std::pair<int, juce::MidiMessage>> input;
            if (host.position == 0)
                for (int note : chord)
                    input.push_back ({ 100, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });
            if (! restored && host.position > hitStart)
            {
                host.restore (shortened);
                restored = true;
            }

            const auto blockStart = host.position;
            const auto midi = playBlock (host, blockSize, input);
            NoteWatch::Situation now;
            now.longestHit = (double) stepSamples;
            now.longestSilence = 4.0 * (double) stepSamples;
            now.shouldPlay = blockStart > 5 * stepSamples;
            if (auto problem = watcher.block (midi, blockStart, blockSize, now); failure.empty() && ! problem.empty())
                failure = problem;
        }

        auto isNote = [&] (const std::pair<juce::int64, juce::MidiMessage>& e, bool on, int note)
        {
            return (on ? e.second.isNoteOn() : e.second.isNoteOff()) && (note < 0 || e.second.getNoteNumber() == note);
        };
        const auto& out = host.midiOut;
        for (int note : chord)
        {
            if (std::none_of (out.begin(), out.end(), [&] (const auto& e) { return e.first == hitStart && isNote (e, true, note); }))
                return "step 4's hit did not start for note " + std::to_string (note);
            if (std::none_of (out.begin(), out.end(), [&] (const auto& e)
                              { return e.first > hitStart && e.first <= hitEnd + blockSize && isNote (e, false, note); }))
                return "note " + std::to_string (note) + " was not ended with step 4's hit";
        }
        if (std::none_of (out.begin(), out.end(), [&] (const auto& e)
                          { return e.first >= 4 * stepSamples && e.first < 5 * stepSamples && isNote (e, true, -1); }))
            return "the 3/4 pattern did not play within one step of the hit";
        return failure;
    }
}

TEST (PlayingThroughRestore, aShorterTimeSignatureRestoredDuringAHitInTheVst2EditionPlaysOn)
{
    Vst2Host host (TestHelpers::findInBuild ("libTindral MFX.so"));
    ASSERT_TRUE (host.isLoaded()) << "the MIDI-effect edition was not built or does not load";
    host.restore (stateWith<MfxProcessor> (false));
    EXPECT_EQ (playThroughRestore (host, stateWith<MfxProcessor> (true)), "");
}

TEST (PlayingThroughRestore, aShorterTimeSignatureRestoredDuringAHitInTheVst3InstrumentPlaysOn)
{
    Vst3Host host (TestHelpers::findInBuild ("Tindral.vst3"));
    ASSERT_TRUE (host.isLoaded()) << "the instrument was not built or does not load";
    ASSERT_TRUE (host.startProcessing (blockSize));
    host.restore (stateWith<Processor> (false));
    EXPECT_EQ (playThroughRestore (host, stateWith<Processor> (true)), "");
}
