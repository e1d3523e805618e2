// A processor played for a long while with keys held and the transport running, while
// everything that can reach a running engine changes at random moments: the pattern, its
// bars and time signature, the mode, ARP, the tempo multiplier and source, the host's tempo
// (a jump, or a glide a little every block), the key range, the bypass, a restored state,
// undo and redo, keys pressed and lifted. After every block the MIDI sent is checked: no note
// left on, none turned on twice, no silence while the pattern should play. The run is seeded;
// a failure names its seed to replay it:
//   TINDRAL_ENGINE_SOAK_SEED=<seed> TINDRAL_ENGINE_SOAK_ACTIONS=<count> tindral_tests_processor --gtest_filter='EngineSoak.*'
#include "HostingSupport.h"
#include "engine/Processor.h"
#include "support/NoteWatch.h"
#include <gtest/gtest.h>
#include <deque>
#include <map>
#include <random>
#include <sstream>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int maxBlock = 2048;
    constexpr int passedVelocity = 1;   // the keys' own velocity; no hit of the pattern has it

    juce::int64 environmentNumber (const char* name, juce::int64 fallback)
    {
        const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
        return text.isNotEmpty() ? text.getLargeIntValue() : fallback;
    }

    class Soak
    {
    public:
        explicit Soak (std::uint64_t seed) : random (seed)
        {
            processor.setHostType (1);
            processor.setPlayHead (&playHead);
            processor.setRateAndBufferSizeDetails (rate, maxBlock);
            processor.prepareToPlay (rate, maxBlock);
            playHead.playing = true;
            editorState().takeSnapshot(); // the history's first entry, as an editor makes it
            states.push_back (saveState());
        }

        ~Soak()
        {
            processor.releaseResources();
            processor.setPlayHead (nullptr);
        }

        /** One action, then a stretch of blocks; returns what went wrong (empty: nothing). */
        std::string step()
        {
            const auto done = act();
            log.push_back (std::to_string (position) + ": " + done);
            if (log.size() > 16)
                log.pop_front();
            watcher.restartSilence (position);

            const int blocks = stretch();
            for (int i = 0; i < blocks; ++i)
                if (auto failure = block(); ! failure.empty())
                    return failure;
            return {};
        }

        std::string recentActions() const
        {
            std::string text;
            for (const auto& line : log)
                text += "\n  " + line;
            return text;
        }

        /** How things stand now, for a failure's message. */
        std::string describeNow()
        {
            auto& model = processor.model;
            const auto& p = working();
            std::ostringstream text;
            text << "keys down:";
            for (int note : keysDown)
                text << " " << note;
            text << "; mode " << parameters().mode->getIndex() << ", bypass " << parameters().sequencerBypass->get()
                 << ", arp " << parameters().arp->get() << ", multiplier " << parameters().tempoMultiplier->getIndex()
                 << ", key range " << p.lowKey << ".." << p.highKey << (model.keyRangeOff.load() ? " (off)" : "")
                 << "; pattern " << SequenceState::getTimeSignatureNames()[juce::jmax (0, p.timeSigIdx)] << " x"
                 << p.noOfBarsIdx + 1 << ", tempo source " << p.tempoSource << " (" << p.internalTempo << ", host " << playHead.bpm
                 << "), shapes";
            for (const auto& step : p.steps)
                text << " " << step.shapeValue;
            text << "; engine: step " << model.currentStep.load() << " of " << processor.engine.getCycleLength()
                 << ", hit " << processor.engine.getCurrentHit() << ", driving " << model.heldNotes.size()
                 << ", passing " << model.passThroughNotes.size() << ", countdown " << processor.engine.getStopCountdown()
                 << "/" << processor.engine.getStopCountdownLimit();
            return text.str();
        }

        juce::int64 position = 0;

    private:
        EditorState& editorState() { return processor.editorState; }
        SequenceState& working() { return processor.model.channel.working; }
        Parameters& parameters() { return processor.model.parameters; }

        int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }

        /** An edit of the working pattern as the editor makes one: recorded, published. */
        void edit (const std::function<void (SequenceState&)>& change)
        {
            editorState().recordPendingEdits();
            {
                const SequenceStateChannel::ScopedWrite lock (processor.model.channel.getWriterLock());
                change (working());
                processor.model.channel.publish();
            }
            editorState().recordEdit();
        }

        template <typename Holder, typename Value>
        void setInGesture (Holder& holder, Value value)
        {
            holder->beginChangeGesture();
            holder.set (value);
            holder->endChangeGesture();
        }

        void randomStep (StepSettings& s)
        {
            s.reset();
            s.shapeValue = chance (0.4) ? 0 : pick (1, StepSettings::maxHits);
            s.applyShapeDefaults();
            for (int h = 0; h < StepSettings::maxHits; ++h)
            {
                s.gateVec[(size_t) h] = pick (5, 100);
                s.tieVec[(size_t) h] = chance (0.15) ? 1 : 0;
            }
            s.delay = (float) pick (-(int) StepSettings::maxDelay, (int) StepSettings::maxDelay);
            s.updateAccentThreshold();
            s.updateAccents();
            s.updateHasTiesOrRests();
        }

        struct Range
        {
            int low = 0, high = 127;
            bool off = false;
            bool operator== (const Range&) const = default;
            bool holds (int note) const { return off || (note >= low && note <= high); }
        };

        Range rangeNow() { return { working().lowKey, working().highKey, processor.model.keyRangeOff.load() }; }

        /** Whether a key drives the pattern by the ranges the engine may use now: the one
            set last, those set within the last step it may still play, and the one of the
            pattern it plays. */
        bool inRangeNow (int note)
        {
            // The range of the pattern in play holds too: SHAPE HOLD takes no new pattern, nor
            // its range, while its keys are held.
            const auto& playing = processor.engine.getPlayingState();
            if (! processor.model.keyRangeOff.load() && (note < playing.lowKey || note > playing.highKey))
                return false;
            const double window = 1.5 * std::max (quarterNow(), lastQuarter);
            for (auto i = ranges.size(); i-- > 0;)
            {
                if (! ranges[i].second.holds (note))
                    return false;
                if ((double) (position - ranges[i].first) > window)
                    break;
            }
            return true;
        }

        /** How a held key stands with the engine, as far as the test can be sure: driving
            the pattern, passed on as it came while the pattern could not play, or not known
            (the engine may still have played what came before when the key was sorted). */
        enum class Key { driving, raw, unknown };

        /** Whether the engine may still be on the pattern from before the last change of
            whether the cycle has a filled step. */
        bool emptinessSettled() const { return (double) (position - emptinessChangedAt) > 1.5 * lastQuarter; }

        Key sortedNow (int note)
        {
            if (! emptinessSettled())
                return Key::unknown;
            if (parameters().sequencerBypass->get() || ! cycleFilled())
                return Key::raw;
            return inRangeNow (note) ? Key::driving : Key::unknown;
        }

        /** Every held key starts over (a mode change, the bypass ending). */
        void sortKeysAfresh()
        {
            for (auto& [note, key] : keyStates)
                key = sortedNow (note);
        }

        /** The pattern can play again after an empty cycle: the engine starts the held keys
            over when some went out as they came; when that is not sure, only what holds
            either way counts. */
        void keysAfterRefill()
        {
            bool anyRaw = false, anyUnknown = false;
            for (const auto& [note, key] : keyStates)
            {
                anyRaw = anyRaw || key == Key::raw;
                anyUnknown = anyUnknown || key == Key::unknown;
            }
            if (anyRaw && ! anyUnknown)
                return sortKeysAfresh();
            for (auto& [note, key] : keyStates)
                key = key == Key::driving && sortedNow (note) == Key::driving ? Key::driving : Key::unknown;
        }

        bool cycleFilled()
        {
            const auto& p = working();
            const int numerator = juce::isPositiveAndBelow (p.timeSigIdx, SequenceState::numTimeSignatures)
                                ? SequenceState::timeSignatures[p.timeSigIdx].numerator : processor.model.timeSigNumerator.load();
            const int cycle = juce::jmin (16, (p.noOfBarsIdx + 1) * numerator);
            for (int i = 0; i < cycle; ++i)
                if (p.steps[(size_t) i].shapeValue > 0)
                    return true;
            return false;
        }

        std::string act()
        {
            const int modeBefore = parameters().mode->getIndex();
            const bool bypassBefore = parameters().sequencerBypass->get();
            const bool filledBefore = cycleFilled();
            auto done = change();
            if (const auto range = rangeNow(); ! (range == ranges.back().second))
                ranges.push_back ({ position, range });
            const bool filledAfter = cycleFilled();
            if (filledAfter != filledBefore)
                emptinessChangedAt = position;
            if (parameters().mode->getIndex() != modeBefore || (bypassBefore && ! parameters().sequencerBypass->get()))
                sortKeysAfresh();
            else if (! filledBefore && filledAfter)
                keysAfterRefill();
            return done;
        }

        std::string change()
        {
            auto& model = processor.model;
            switch (pick (0, 17))
            {
                case 0:
                case 1:
                    edit ([&] (SequenceState& p) { for (auto& s : p.steps) if (chance (0.3)) randomStep (s); });
                    return "pattern edited";
                case 2:
                {
                    const int bars = pick (0, SequenceState::maxBarIndexFor (model.timeSigNumerator.load()));
                    edit ([&] (SequenceState& p) { p.noOfBarsIdx = bars; });
                    return "bars " + std::to_string (bars + 1);
                }
                case 3:
                {
                    // As the TIME menu sets it: published with the steps, then the one in use.
                    const int index = pick (0, SequenceState::numTimeSignatures - 1);
                    edit ([&] (SequenceState& p) { p.timeSigIdx = index; p.limitBarsToTimeSignature(); });
                    model.timeSigNumerator.store (SequenceState::timeSignatures[index].numerator);
                    model.timeSigDenominator.store (SequenceState::timeSignatures[index].denominator);
                    return "time signature " + SequenceState::getTimeSignatureNames()[index].toStdString();
                }
                case 4:
                {
                    const int mode = pick (0, 2);
                    setInGesture (parameters().mode, mode);
                    model.currentStep.store (-1);
                    return "mode " + std::to_string (mode);
                }
                case 5:
                {
                    const bool on = ! parameters().arp->get();
                    setInGesture (parameters().arp, on);
                    editorState().recordEdit();
                    return on ? "arp on" : "arp off";
                }
                case 6:
                {
                    const int multiplier = pick (0, 2);
                    setInGesture (parameters().tempoMultiplier, multiplier);
                    editorState().recordEdit();
                    return "tempo multiplier " + std::to_string (multiplier);
                }
                case 7:
                {
                    const bool internal = chance (0.5);
                    const double tempo = (double) pick (60, 200);
                    edit ([&] (SequenceState& p) { p.tempoSource = internal ? internalTempoSource : hostTempo; p.internalTempo = tempo; });
                    if (chance (0.5))
                    {
                        playHead.bpm = (double) pick (60, 200);
                        rampBlocks = 0;
                    }
                    return std::string (internal ? "internal tempo " : "host tempo ") + std::to_string ((int) tempo)
                         + ", host " + std::to_string ((int) playHead.bpm);
                }
                case 8:
                {
                    if (chance (0.3))
                    {
                        model.toggleKeyRangeOff();
                        return model.keyRangeOff.load() ? "key range off" : "key range on";
                    }
                    const int low = pick (30, 60), high = pick (low, 90);
                    edit ([&] (SequenceState& p) { p.lowKey = low; p.highKey = high; });
                    return "key range " + std::to_string (low) + ".." + std::to_string (high);
                }
                case 9:
                {
                    const bool on = ! parameters().sequencerBypass->get();
                    setInGesture (parameters().sequencerBypass, on);
                    return on ? "bypass on" : "bypass off";
                }
                case 10:
                {
                    if (chance (0.5) || states.size() < 2)
                    {
                        states.push_back (saveState());
                        if (states.size() > 6)
                            states.erase (states.begin());
                    }
                    const auto& state = states[(size_t) pick (0, (int) states.size() - 1)];
                    processor.setStateInformation (state.getData(), (int) state.getSize());
                    return "state restored";
                }
                case 11:
                    return editorState().undo() ? "undo" : "undo (nothing)";
                case 12:
                    return editorState().redo() ? "redo" : "redo (nothing)";
                case 13:
                {
                    // CLEAR ALL, as its button does it.
                    editorState().beforePatternReplaced();
                    {
                        const SequenceStateChannel::ScopedWrite lock (model.channel.getWriterLock());
                        for (auto& s : working().steps)
                        {
                            s.reset();
                            s.updateAccentThreshold();
                            s.updateAccents();
                        }
                        working().noOfBarsIdx = 0;
                        working().selectedStep = -1;
                        model.currentStep.store (-1);
                        model.channel.publish();
                    }
                    editorState().recordEdit();
                    return "clear all";
                }
                case 14:
                {
                    // The host's tempo glides to another, a little every block.
                    const double target = (double) pick (60, 200);
                    rampBlocks = pick (20, 2000);
                    rampStep = (target - playHead.bpm) / rampBlocks;
                    return "host tempo ramps from " + std::to_string ((int) playHead.bpm) + " to " + std::to_string ((int) target)
                         + " over " + std::to_string (rampBlocks) + " blocks";
                }
                default:
                    return keys();
            }
        }

        std::string keys()
        {
            const bool press = keysDown.empty() || (keysDown.size() < 6 && chance (0.55));
            if (press)
            {
                int note = 0;
                do note = pick (36, 84);
                while (std::find (keysDown.begin(), keysDown.end(), note) != keysDown.end());
                keysDown.push_back (note);
                keyStates[note] = sortedNow (note);
                nextInput.push_back (juce::MidiMessage::noteOn (1, note, (juce::uint8) passedVelocity));
                return "key " + std::to_string (note) + " down";
            }
            const auto index = (size_t) pick (0, (int) keysDown.size() - 1);
            const int note = keysDown[index];
            keysDown.erase (keysDown.begin() + (std::ptrdiff_t) index);
            keyStates.erase (note);
            nextInput.push_back (juce::MidiMessage::noteOff (1, note));
            return "key " + std::to_string (note) + " up";
        }

        int stretch()
        {
            const double r = std::uniform_real_distribution<double> (0.0, 1.0) (random);
            return r < 0.7 ? pick (1, 10) : r < 0.95 ? pick (10, 100) : pick (100, 600);
        }

        int blockLength()
        {
            const double r = std::uniform_real_distribution<double> (0.0, 1.0) (random);
            return r < 0.1 ? pick (1, 32) : r < 0.9 ? pick (32, 1024) : pick (1024, maxBlock);
        }

        juce::MemoryBlock saveState()
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        /** The quarter note's length at the tempo the working pattern and parameters give. */
        double quarterNow()
        {
            const int index = parameters().tempoMultiplier->getIndex();
            const double multiplier = index == 0 ? 0.5 : index == 2 ? 2.0 : 1.0;
            const auto& p = working();
            const double tempo = multiplier * (p.tempoSource == internalTempoSource ? p.internalTempo : playHead.bpm);
            return rate * 60.0 / tempo;
        }

        NoteWatch::Situation situation()
        {
            auto& model = processor.model;
            const auto& p = working();
            const int numerator = juce::isPositiveAndBelow (p.timeSigIdx, SequenceState::numTimeSignatures)
                                ? SequenceState::timeSignatures[p.timeSigIdx].numerator : model.timeSigNumerator.load();
            const int cycle = juce::jmin (16, (p.noOfBarsIdx + 1) * numerator);
            bool filled = false;
            for (int i = 0; i < cycle; ++i)
                filled = filled || p.steps[(size_t) i].shapeValue > 0;

            bool driving = false;
            for (const auto& [note, key] : keyStates)
                driving = driving || key == Key::driving;

            // The engine may still play what came before for up to one step (a new pattern
            // waits for the hit that sounds), and a hit or a silence that began at a slower
            // tempo lasts at most as long as it would have there: a slower tempo and a longer
            // cycle count for a cycle after.
            // SHAPE HOLD takes no new pattern while its keys are held: the step length the
            // engine plays with counts too.
            const double quarter = std::max (quarterNow(), processor.engine.getSamplesPerStep());
            const int engineCycle = std::max (cycle, processor.engine.getCycleLength());
            if (history.empty() || history.back().quarter != quarter || history.back().cycle != engineCycle)
                history.push_back ({ position, quarter, engineCycle });
            double slowest = quarter;
            int longestCycle = engineCycle;
            for (size_t i = history.size(); i-- > 0;)
            {
                // What was in force until the next entry counts for its own cycle (and two steps) after.
                const auto ended = i + 1 < history.size() ? history[i + 1].from : position;
                if ((double) (position - ended) > (history[i].cycle + 2) * history[i].quarter)
                {
                    history.erase (history.begin(), history.begin() + (std::ptrdiff_t) i + 1);
                    break;
                }
                slowest = std::max (slowest, history[i].quarter);
                longestCycle = std::max (longestCycle, history[i].cycle);
            }
            lastQuarter = slowest;

            NoteWatch::Situation now;
            const double delayRoom = slowest * StepSettings::maxDelay / 960.0;
            now.longestHit = slowest + 2.0 * delayRoom;
            now.longestSilence = (longestCycle + 1) * slowest + 2.0 * delayRoom;
            now.shouldPlay = filled && driving && ! parameters().sequencerBypass->get() && playHead.playing;
            now.passedVelocity = passedVelocity;
            for (int note : keysDown)
                now.keyHeld[(size_t) note] = true;
            return now;
        }

        std::string block()
        {
            const int length = blockLength();
            juce::AudioBuffer<float> buffer (2, length);
            juce::MidiBuffer midi;
            for (const auto& message : nextInput)
                midi.addEvent (message, pick (0, length - 1));
            nextInput.clear();

            if (rampBlocks > 0)
            {
                playHead.bpm = juce::jlimit (60.0, 200.0, playHead.bpm + rampStep);
                --rampBlocks;
            }
            playHead.samples = position;
            const auto now = situation();
            processor.processBlock (buffer, midi);

            auto failure = watcher.block (midi, position, length, now);
            position += length;
            return failure;
        }

        Processor processor { false };
        HostingSupport::TestPlayHead playHead;
        std::mt19937_64 random;
        std::vector<int> keysDown;
        std::map<int, Key> keyStates;
        juce::int64 emptinessChangedAt = 0;
        std::vector<std::pair<juce::int64, Range>> ranges { { 0, Range {} } };
        std::vector<juce::MidiMessage> nextInput;
        std::vector<juce::MemoryBlock> states;
        int rampBlocks = 0;         // blocks left of the host tempo's glide
        double rampStep = 0.0;
        NoteWatch::Watcher watcher;
        std::deque<std::string> log;
        /** The slowest quarter note and longest cycle that may still be in force. */
        double lastQuarter = 0.0;
        struct InForce
        {
            juce::int64 from;
            double quarter;
            int cycle;
        };
        std::deque<InForce> history;
    };
}

TEST (EngineSoak, heldKeysUnderRandomChangesNeverHangStallOrDoubleANote)
{
    const auto seed = (std::uint64_t) environmentNumber ("TINDRAL_ENGINE_SOAK_SEED", 4807);
    const auto actions = environmentNumber ("TINDRAL_ENGINE_SOAK_ACTIONS", 3000);

    Soak soak (seed);
    for (juce::int64 i = 0; i < actions; ++i)
    {
        const auto failure = soak.step();
        ASSERT_EQ (failure, "") << "seed " << seed << " (TINDRAL_ENGINE_SOAK_SEED=" << seed << "), action " << i
                                << "\n" << soak.describeNow() << "\nthe last actions:" << soak.recentActions();
    }
}
