// A real processor played with chords held while the musician replaces what plays at
// random moments: pattern loads and rolls, undo and redo, clears, and the parameters that
// change how the hits sound. Whatever changes mid-hit, every note-on the processor sends
// is ended before the next note-on of that key and channel, and nothing sounds on once
// the keys are up.
#include "HostingSupport.h"
#include "engine/Processor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <array>
#include <sstream>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 1024;

    /** Which keys the processor's MIDI out holds on, and every note-on that found its key on. */
    struct OutputKeys
    {
        std::array<bool, 16 * 128> on {};
        int doubledNoteOns = 0;
        std::string firstDoubled;

        void read (const juce::MidiBuffer& midi, juce::int64 blockStart)
        {
            for (const auto meta : midi)
            {
                const auto m = meta.getMessage();
                if (! (m.isNoteOn() || m.isNoteOff()))
                    continue;

                auto& key = on[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())];
                if (m.isNoteOn() && key && ++doubledNoteOns == 1)
                    firstDoubled = "note " + std::to_string (m.getNoteNumber()) + " channel " + std::to_string (m.getChannel())
                                 + " on again at sample " + std::to_string (blockStart + meta.samplePosition);
                key = m.isNoteOn();
            }
        }

        std::string stillOn() const
        {
            std::string found;
            for (size_t i = 0; i < on.size(); ++i)
                if (on[i])
                    found += std::to_string (i / 128 + 1) + ":" + std::to_string (i % 128) + " ";
            return found;
        }
    };

    /** A processor with no sound source, the host transport stopped at a fixed tempo. */
    struct Session
    {
        Processor processor { false };
        EditorState& state = processor.editorState;
        Parameters& parameters = processor.model.parameters;
        HostingSupport::TestPlayHead playHead;
        juce::int64 position = 0;
        OutputKeys output;

        Session()
        {
            processor.setHostType (1);
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (rate, maxBlock);
            processor.prepareToPlay (rate, maxBlock);
        }

        ~Session()
        {
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        void block (juce::MidiBuffer& midi, int size)
        {
            juce::AudioBuffer<float> buffer (2, size);
            playHead.samples = position;
            processor.processBlock (buffer, midi);
            output.read (midi, position);
            position += size;
        }

        template <typename Holder>
        void setParameter (Holder& holder, int value)
        {
            holder->beginChangeGesture();
            holder.set (value);
            holder->endChangeGesture();
        }
    };

    /** A pattern as a preset could hold it: any shapes, rests, ties, gates, delays and
        random steps, in any bar count and time signature. */
    void drawPattern (SequenceState& pattern, juce::Random& random)
    {
        pattern.timeSigIdx = random.nextInt (SequenceState::numTimeSignatures);
        pattern.noOfBarsIdx = random.nextInt (4);
        pattern.globalSwing = random.nextInt (3) == 0 ? random.nextInt (101) : 0;
        for (auto& step : pattern.steps)
        {
            step.reset();
            if (random.nextInt (4) == 0)
                continue;

            step.shapeValue = 1 + random.nextInt (StepSettings::maxHits);
            step.applyShapeDefaults();
            step.isRandom = random.nextInt (8) == 0;
            step.delay = random.nextInt (4) == 0 ? (float) (random.nextInt (241) - 120) : 0.0f;
            for (auto& length : step.lengthVec)
                length = random.nextInt (5) == 0 ? 0 : 1;
            for (auto& tie : step.tieVec)
                tie = random.nextInt (4) == 0 ? 1 : 0;
            for (auto& gate : step.gateVec)
                gate = 5 + random.nextInt (96);
            step.updateAccentThreshold();
            step.updateAccents();
            step.updateHasTiesOrRests();
        }
    }

    /** One change the musician makes between two blocks. */
    void change (Session& s, juce::Random& random)
    {
        auto& state = s.state;
        auto& channel = s.processor.model.channel;
        switch (random.nextInt (10))
        {
            case 0: // a preset chosen
                state.beforePatternReplaced();
                {
                    const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
                    drawPattern (*state.pattern, random);
                }
                state.patternReplaced();
                state.recordEdit();
                break;

            case 1: // the dice
            {
                const auto signature = SequenceState::timeSignatures[random.nextInt (SequenceState::numTimeSignatures)];
                state.beforePatternReplaced();
                state.randomiseSequence (signature.numerator, signature.denominator);
                state.patternReplaced();
                state.recordEdit();
                break;
            }

            case 2: // undo or redo
                if (random.nextBool())
                    state.undo();
                else
                    state.redo();
                break;

            case 3: // a right-click clear
            {
                const int index = random.nextInt (SequenceState::numSteps);
                const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
                state.pattern->steps[(size_t) index].reset();
                channel.publish();
                state.recordEdit();
                break;
            }

            case 4: // the time signature
            {
                const int index = random.nextInt (SequenceState::numTimeSignatures);
                const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
                state.pattern->timeSigIdx = index;
                state.pattern->limitBarsToTimeSignature();
                s.processor.model.timeSigNumerator.store (SequenceState::timeSignatures[index].numerator);
                s.processor.model.timeSigDenominator.store (SequenceState::timeSignatures[index].denominator);
                channel.publish();
                break;
            }

            case 5: s.setParameter (s.parameters.mode, random.nextInt (3)); break;
            case 6: s.setParameter (s.parameters.tempoMultiplier, random.nextInt (3)); break;
            case 7: s.setParameter (s.parameters.arp, random.nextInt (2)); break;
            case 8: s.setParameter (s.parameters.globalTranspose, random.nextInt (49) - 24); break;
            default: // what playing changed (random steps redrawn) reaches the editor
                state.takePlayedChanges();
                break;
        }
    }

    /** Plays `blocks` blocks of random sizes with chords pressed and released at random
        offsets and a change before about every third block; then the keys go up and the
        processor runs on until everything has ended. */
    OutputKeys playWithChanges (std::int64_t seed, int blocks)
    {
        Session s;
        juce::Random random (seed);
        s.state.random.setSeed ((std::uint64_t) seed);
        s.state.takeSnapshot();

        std::vector<std::pair<int, int>> down; // channel, key
        for (int b = 0; b < blocks; ++b)
        {
            if (random.nextInt (3) == 0)
                change (s, random);

            const int size = 32 + random.nextInt (maxBlock - 31);
            juce::MidiBuffer midi;
            const int events = random.nextInt (6) == 0 ? 1 + random.nextInt (3) : 0;
            // Later events of a block never come earlier: a key is released after its press.
            int at = 0;
            for (int e = 0; e < events; ++e)
            {
                at = juce::jmax (at, random.nextInt (size));
                if (! down.empty() && (down.size() > 5 || random.nextBool()))
                {
                    const auto index = (size_t) random.nextInt ((int) down.size());
                    midi.addEvent (juce::MidiMessage::noteOff (down[index].first, down[index].second), at);
                    down.erase (down.begin() + (std::ptrdiff_t) index);
                }
                else
                {
                    const std::pair<int, int> key { 1 + random.nextInt (2), 48 + random.nextInt (25) };
                    if (std::find (down.begin(), down.end(), key) != down.end())
                        continue;
                    midi.addEvent (juce::MidiMessage::noteOn (key.first, key.second, (juce::uint8) (1 + random.nextInt (127))), at);
                    down.push_back (key);
                }
            }
            s.block (midi, size);
        }

        juce::MidiBuffer release;
        for (const auto& [channelNumber, key] : down)
            release.addEvent (juce::MidiMessage::noteOff (channelNumber, key), 0);
        s.block (release, maxBlock);

        // Long enough for a DAW run's countdown at the slowest tempo to end.
        s.setParameter (s.parameters.tempoMultiplier, 2);
        for (int b = 0; b < 2000; ++b)
        {
            juce::MidiBuffer none;
            s.block (none, maxBlock);
        }
        return s.output;
    }
}

TEST (NoteBalance, NoNoteOnFindsItsKeyOn)
{
    for (std::int64_t seed = 1; seed <= 16; ++seed)
    {
        const auto output = playWithChanges (seed, 3000);
        EXPECT_EQ (output.doubledNoteOns, 0) << "seed " << seed << ": first " << output.firstDoubled;
    }
}

TEST (NoteBalance, EveryNoteEndsOnceTheKeysAreUp)
{
    for (std::int64_t seed = 1; seed <= 16; ++seed)
        EXPECT_EQ (playWithChanges (seed, 3000).stillOn(), "") << "seed " << seed << ": on after the keys went up";
}
