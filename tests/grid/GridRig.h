#pragma once
#include "base/ui/PluginLnF.h"
#include "editor/grid/StepComp.h"
#include "editor/grid/PatternEdits.h"
#include "editor/grid/StepGridRules.h"
#include "editor/grid/StepsHolder.h"
#include "engine/Processor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <set>

namespace GridTest
{
    /** A host transport that runs at a fixed tempo in 4/4. */
    struct PlayHead : juce::AudioPlayHead
    {
        double bpm = 480.0;
        juce::int64 samples = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            info.setTimeInSamples (samples);
            info.setPpqPosition ((double) samples / 48000.0 * bpm / 60.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            return info;
        }
    };

    /** A note-on the engine sent, with the step it played and that step as the engine held it. */
    struct Heard
    {
        int step;
        int velocity;
        StepSettings settings;
        /** The step that played when the block began: the engine moves on to the next step
            as the last hit of a step starts, so that hit may belong to this one. */
        StepSettings earlier;
        /** The step before the one that plays: a swung or delayed last hit of it can start
            after the play position has moved on. */
        StepSettings previous;
    };

    /** The velocities a step can send: its sounding hits' getVelocity (for a step that draws
        its shape anew, those of every shape it may get). */
    inline std::set<int> possibleVelocities (const StepSettings& step)
    {
        std::set<int> result;
        const auto add = [&] (StepSettings s)
        {
            for (int h = 0; h < s.shapeValue; ++h)
                if (s.lengthVec[(size_t) h] == 1 && ! (h > 0 && s.tieVec[(size_t) h - 1] == 1))
                    result.insert (s.getVelocity (h));
        };
        if (step.isRandom)
        {
            for (int shape = 1; shape <= 8; ++shape)
            {
                auto s = step;
                s.shapeValue = shape;
                s.updateAccentThreshold();
                s.updateAccents();
                add (s);
            }
        }
        else
        {
            add (step);
        }
        return result;
    }

    /** What is wrong with a pattern as the engine gets it (empty when nothing): list
        lengths and ranges, accents and threshold following the velocities, the tie-or-rest
        marker, and a cycle of at most sixteen steps that fits the cells. */
    inline std::string brokenRules (const SequenceState& pattern, int numerator)
    {
        std::string problems;
        const auto say = [&] (int i, const std::string& what) { problems += "step " + std::to_string (i) + ": " + what + "; "; };
        const int cycle = (pattern.noOfBarsIdx + 1) * numerator;
        if (pattern.noOfBarsIdx < 0 || cycle > 16 || cycle > StepGridRules::cellCount (numerator))
            problems += "cycle " + std::to_string (cycle) + " with numerator " + std::to_string (numerator) + "; ";

        for (int i = 0; i < SequenceState::numSteps; ++i)
        {
            const auto& step = pattern.steps[(size_t) i];
            if (step.shapeValue < 0 || step.shapeValue > 8)
            {
                say (i, "shape " + std::to_string (step.shapeValue));
                continue;
            }
            auto fresh = step;
            fresh.updateAccentThreshold();
            fresh.updateAccents();
            fresh.updateHasTiesOrRests();
            if (fresh.accentThreshold != step.accentThreshold)
                say (i, "threshold " + std::to_string (step.accentThreshold) + " not " + std::to_string (fresh.accentThreshold));
            for (int h = 0; h < step.shapeValue; ++h)
                if (fresh.accents[(size_t) h] != step.accents[(size_t) h])
                    say (i, "accent of hit " + std::to_string (h));
            if (fresh.hasTiesOrRests != step.hasTiesOrRests)
                say (i, "tie-or-rest marker");
            for (int h = 0; h < step.shapeValue; ++h)
                if (step.getVelocity (h) < 5 || step.getVelocity (h) > 127)
                    say (i, "velocity of hit " + std::to_string (h));
        }
        return problems;
    }

    /** A real processor with its editor state, a look for the components, and a way to
        play held notes through the engine in blocks. */
    struct Rig
    {
        Processor processor { false };
        EditorState& state = processor.editorState;
        ProcessorModel& model = processor.model;
        SequenceState& pattern = *processor.editorState.pattern;
        QM::PluginLnF look { &processor.editorState.theme };
        PlayHead playHead;
        juce::AudioBuffer<float> buffer { 2, 256 };
        // One MIDI buffer for every block, as a host keeps one: the processor grows it to
        // its full capacity once, not in every block.
        juce::MidiBuffer midi;
        std::vector<Heard> heard;
        bool notesDown = false;

        Rig()
        {
            look.applyTheme();
            processor.setHostType (1); // MIDI only: nothing renders
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (48000.0, 256);
            processor.prepareToPlay (48000.0, 256);
            {
                const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
                pattern.blendInputVelocity = false; // the engine then sends getVelocity itself
                for (auto& step : pattern.steps)
                    step.reset(); // every case starts from an empty pattern
                pattern.updateAllAccents();
                model.channel.publish();
            }
        }

        ~Rig() { processor.setPlayHead (nullptr); }

        /** One block; note-ons are recorded with the step the engine plays after it. */
        void block (bool press = false, bool release = false)
        {
            midi.clear();
            if (press)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            if (release)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            buffer.clear();
            const int before = model.currentStep.load();
            const StepSettings earlier = juce::isPositiveAndBelow (before, SequenceState::numSteps)
                                             ? model.channel.readerSlot->steps[(size_t) before] : StepSettings();
            processor.processBlock (buffer, midi);
            playHead.samples += buffer.getNumSamples();
            // The message thread takes what playing changed (random steps redrawn, the
            // step a run selected) on its next timer tick, about one such block later.
            processor.editorState.takePlayedChanges();
            const int step = model.currentStep.load();
            const auto& playing = *model.channel.readerSlot;
            const int cycle = juce::jlimit (1, SequenceState::numSteps,
                                            (playing.noOfBarsIdx + 1) * juce::jmax (1, model.timeSigNumerator.load()));
            for (const auto meta : midi)
            {
                const auto m = meta.getMessage();
                if (m.isNoteOn() && juce::isPositiveAndBelow (step, SequenceState::numSteps))
                    heard.push_back ({ step, m.getVelocity(), playing.steps[(size_t) step], earlier,
                                       playing.steps[(size_t) ((step + cycle - 1) % cycle)] });
            }
        }

        void press() { block (true, false); notesDown = true; }
        void release() { block (false, true); notesDown = false; }

        /** Blocks for this many samples. */
        void play (int samples)
        {
            for (int done = 0; done < samples; done += buffer.getNumSamples())
                block();
        }

        /** Samples of one step at the transport's tempo (a quarter note in x/4). */
        int samplesPerStep() const
        {
            return (int) (48000.0 * 60.0 / playHead.bpm * 4.0 / (double) juce::jmax (1, model.timeSigDenominator.load()));
        }

        /** Presses the note, plays one whole cycle and releases it; returns what was heard.
            `whenTaken` runs once, after the first block at whose end the engine holds the
            newest published pattern (it takes one only between hits); never, when it did
            not take it within the cycle. */
        std::vector<Heard> playCycle (std::function<void()> whenTaken = nullptr)
        {
            heard.clear();
            const auto blockDone = [&]
            {
                if (whenTaken != nullptr && ! model.channel.hasNewState())
                {
                    whenTaken();
                    whenTaken = nullptr;
                }
            };
            press();
            blockDone();
            for (int done = 0; done < samplesPerStep() * (SequenceState::numSteps + 1); done += buffer.getNumSamples())
            {
                block();
                blockDone();
            }
            release();
            return heard;
        }

        void tick (int ticks = 2) { TestHelpers::tickSharedTimer (ticks); }

        /** Writes a pattern edit directly (set-up of a case), recomputes every step and publishes. */
        template <typename Edit>
        void setUp (Edit&& edit)
        {
            const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
            edit (pattern);
            pattern.updateAllAccents();
            for (auto& step : pattern.steps)
                step.updateHasTiesOrRests();
            model.channel.publish();
        }

        /** The time signature the selector offers at this index, as the selector sets it
            (bars lowered to fit in the same edit, one undo entry). */
        void setTimeSignature (int index)
        {
            state.recordPendingEdits();
            {
                const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
                pattern.timeSigIdx = index;
                const int n = SequenceState::timeSignatures[index].numerator;
                pattern.noOfBarsIdx = juce::jmin (pattern.noOfBarsIdx, StepGridRules::maxBarIndex (n));
                model.applyTimeSignatureOf (pattern);
                model.channel.publish();
            }
            state.recordEdit();
            tick();
        }

        /** The newest published copy, taken as the engine would (null when none is new). */
        const SequenceState* takePublished()
        {
            return model.channel.hasNewState() ? model.channel.acquireLatest() : nullptr;
        }
    };

    /** A mouse event on a component at a local position. */
    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {}, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, at, now, 1, dragged);
    }

    inline void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                       juce::Point<float> at = { 5.0f, 5.0f })
    {
        c.mouseDown (mouseAt (c, at, mods));
        c.mouseUp (mouseAt (c, at, mods));
    }

    inline void rightClick (juce::Component& c) { click (c, juce::ModifierKeys::rightButtonModifier); }

    /** A drop of a drag description [source, value] on a cell. */
    inline void drop (StepComp& target, int source, int value, juce::Component* sourceComponent = nullptr)
    {
        juce::Array<juce::var> items { juce::var (source), juce::var (value) };
        const juce::DragAndDropTarget::SourceDetails details (juce::var (items), sourceComponent, {});
        target.itemDragEnter (details);
        target.itemDropped (details);
    }
}
