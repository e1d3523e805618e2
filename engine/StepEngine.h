#pragma once
#include "MidiOutput.h"
#include "ProcessorModel.h"
#include <functional>

class MidiCapture;
namespace ZB::Audio { class ForwardingProcessor; }

/** Turns the notes the musician holds into the pattern's timed MIDI, once per audio
    block, on the audio thread. The processor owns one and calls processBlock with the
    block's MIDI (replaced by what the sound sources and the host must see).

    Timing lives on a per-run timeline in samples whose origin is the note that started
    the run, so every hit lands on the same sample whatever lengths the host cuts its
    blocks into; hit starts and ends are worked through in time order, interleaved with
    the block's MIDI, until none is left in the block.

    Nothing here allocates, locks (apart from the forwarder's try-lock), logs or touches
    files once prepare() has run, and nothing here writes the editor's working pattern:
    what playing changes in it is posted to the channel for the message thread. */
class StepEngine
{
public:
    explicit StepEngine (ProcessorModel& model);
    ~StepEngine();

    //==============================================================================
    // Set-up (message thread, before processing or between blocks).

    /** Whether this runs as the standalone program (own tempo, no play head): the
        processor's own flag. Off until set. */
    void setRunsStandalone (bool standalone) noexcept { runsStandalone = standalone; }
    bool isRunningStandalone() const noexcept { return runsStandalone; }

    /** Receives the engine's output and the hit starts (may be null). */
    void setCapture (MidiCapture* captureToUse) noexcept { capture = captureToUse; }

    /** Hands the host's play head to a hosted instrument (may be null). */
    void setForwarder (ZB::Audio::ForwardingProcessor* forwarderToUse) noexcept { forwarder = forwarderToUse; }

    /** Called on the audio thread with the pattern it plays and a step's index each time
        a step marked random has played: the editor state's redraw, made in that copy. */
    void setRandomStepPlayed (std::function<void (SequenceState&, int)> callback) { randomStepPlayed = std::move (callback); }

    /** Reserves the output storage for blocks of up to maximumBlockSize samples. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Bytes of MIDI one block can hand back: the block's buffer needs as much room,
        as the engine exchanges storage with it. */
    int getOutputCapacity() const noexcept { return engineOutput.getCapacity(); }

    //==============================================================================
    /** One block: `midi` holds the block's input and, on return, its output. */
    void processBlock (juce::MidiBuffer& midi, int numSamples, juce::AudioPlayHead* playHead)
    {
        playBlock (midi, numSamples, playHead);
        balanceNoteOns (midi);
    }

    //==============================================================================
    // Read-outs for the processor and for tests (audio thread, or between blocks).
    const SequenceState& getPlayingState() const noexcept { return *playingState; }
    double getSamplesPerStep() const noexcept { return samplesPerStep; }
    int getStopCountdown() const noexcept { return stopCountdown; }
    int getStopCountdownLimit() const noexcept { return stopCountdownLimit; }
    bool isPreviewRunning() const noexcept { return previewRunning; }
    bool isEngineActive() const noexcept { return engineActive; }
    int getCurrentHit() const noexcept { return currentHit; }
    int getCycleLength() const noexcept { return cycleLength; }

    /** The most timing events one block works through (a guard against patterns whose
        hits are far shorter than a sample). */
    static constexpr int maxTimingEventsPerBlock = 4096;

private:
    enum class Branch { none, preview, shapeHold, daw, perform };

    // Block set-up, tempo and transport (StepEngine.cpp).
    void playBlock (juce::MidiBuffer& midi, int numSamples, juce::AudioPlayHead* playHead);
    /** Takes the newest published pattern at `at` on the run's timeline. `from`: during a
        run, a step whose first hit was due before this time has passed (its hits are not
        played late). */
    void adoptNewPattern (double from, double at) noexcept;
    /** After a pattern was taken during a run and its steps loaded: the next hit is timed
        from the pattern now in play, not from the one it replaced. */
    bool rescheduleAfterAdoption() noexcept;
    /** A started hit has not ended yet, or the step still has hits to play. */
    bool hitSounds() const noexcept { return currentHit != -1 || offPending; }
    void takeStepFromOutside() noexcept;
    /** Goes to the step the editor asked for; its next hit is timed from it (`from` as for a
        pattern taken). */
    void takeRequestedStep (double from) noexcept;
    /** A pattern or a step was taken during a run: its next hit is to be timed afresh. */
    void markScheduleStale (double from) noexcept;
    void handlePreviewRequest() noexcept
    {
        // Nothing asked and nothing to stop: the common block.
        const int request = model.previewRequest.load();
        if (request != -1 || playingState->previewStep.shapeValue != 0)
            answerPreviewRequest (request);
    }
    void answerPreviewRequest (int request) noexcept;
    void mergePendingMidi (juce::MidiBuffer& midi) noexcept;
    void updateTempoAndTransport (juce::AudioPlayHead* playHead) noexcept;
    /** The tempo the pattern in play asks for: its own, or the host's as last read. */
    double tempoOfPlayingPattern() const noexcept;
    /** The tempo in force and the step length it gives; a run's timing is re-timed in a new
        length from timeline position `from` on. */
    void setStepLength (double tempo, double from) noexcept;
    void retimeScheduled (double length, double from) noexcept;
    void transportChanged (bool playing) noexcept;
    void handleSustainPedal (const juce::MidiBuffer& midi) noexcept;
    void runStopCountdown (int mode) noexcept;
    /** Drops the hit and step times of the run that ended (no hit pending, no block start). */
    void forgetRunTiming() noexcept;
    /** Back to step 0 with its settings loaded and the next hit found; the step the run
        ended on is selected in the editor first when the user asks for that. */
    void rewindToFirstStep() noexcept;
    void finishBlock (juce::MidiBuffer& midi, int numSamples) noexcept;
    void finishInactiveBlock (juce::MidiBuffer& midi, int numSamples) noexcept;
    void passThroughWithEngineEvents (juce::MidiBuffer& midi) noexcept;
    void releaseHeldNotesAndReset() noexcept;
    void resetRunToStepZero() noexcept;
    void noteKeysDown (const juce::MidiBuffer& midi) noexcept;
    void forgetReleasedPassThroughKeys (const juce::MidiBuffer& midi) noexcept;
    bool keysMustRestart (Branch branch, int mode, bool bypassed) noexcept;
    bool hasKeyDownDrivingNothing() const noexcept;
    void restartHeldKeys (juce::MidiBuffer& midi, int mode) noexcept;
    void setMode (int mode) noexcept;
    int getMode() const noexcept { return parameters.mode->getIndex(); }
    bool isBypassed() const noexcept { return parameters.sequencerBypass->get(); }

    // Pattern access.
    /** The time signature the pattern in play carries, taken with it (a pattern whose index
        names no signature plays in the one in use when it was taken). */
    void takeTimeSignatureOf (const SequenceState& pattern) noexcept
    {
        if (juce::isPositiveAndBelow (pattern.timeSigIdx, SequenceState::numTimeSignatures))
        {
            playingNumerator = SequenceState::timeSignatures[pattern.timeSigIdx].numerator;
            playingDenominator = SequenceState::timeSignatures[pattern.timeSigIdx].denominator;
        }
        else
        {
            playingNumerator = juce::jmax (1, model.timeSigNumerator.load (std::memory_order_relaxed));
            playingDenominator = juce::jmax (1, model.timeSigDenominator.load (std::memory_order_relaxed));
        }
    }
    void refreshCycle() noexcept
    {
        // Bars and numerator both come from the pattern in play, so the cycle changes only
        // when a pattern is taken; it never reaches past the last step.
        const int bars = juce::jlimit (0, 3, playingState->noOfBarsIdx) + 1;
        cycleLength = juce::jmin (bars * juce::jmax (1, playingNumerator), SequenceState::numSteps);
    }
    const StepSettings& stepAt (int index) const noexcept
    {
        return playingState->steps[(size_t) juce::jlimit (0, SequenceState::numSteps - 1, index)];
    }
    static int shapeOf (const StepSettings& settings) noexcept
    {
        return juce::jlimit (0, StepSettings::maxHits, settings.shapeValue);
    }
    void loadStep (int index, bool setGate) noexcept;
    void loadPreviewStep() noexcept;
    void findNextStep() noexcept;
    int firstNonEmptyStep() noexcept
    {
        if (firstNonEmptyGeneration == patternGeneration && firstNonEmptyLength == cycleLength)
            return firstNonEmptyCache;
        return findFirstNonEmptyStep();
    }
    int findFirstNonEmptyStep() noexcept;
    int nextNonEmptyStepAfter (int index) const noexcept;
    double delayToSamples (float ticks) const noexcept;
    void setCurrentStep (int index) noexcept;
    /** A run that starts over answers every step the editor asked for. */
    void restartFromStep (int index) noexcept
    {
        setCurrentStep (index);
        stepRequested = false;
    }
    void selectStepInEditor (int index) noexcept;
    void stepHasPlayed (int index) noexcept;

    // Play branches and input rules (StepEngineModes.cpp).
    bool runBranch (Branch branch, juce::MidiBuffer& midi, int numSamples) noexcept;
    void playEvents (Branch branch, juce::MidiBuffer& midi, int numSamples) noexcept;
    void handleNoteOffsOnly (const juce::MidiBuffer& midi) noexcept;
    bool isInRange (int note) const noexcept;
    void inputNoteOn (const juce::MidiMessage& message, int pos, Branch branch) noexcept;
    bool inputNoteOff (const juce::MidiMessage& message, int pos) noexcept;
    void startRun (Branch branch, int pos) noexcept;
    void releasePerform() noexcept;
    void releaseShapeHold() noexcept;
    void releasePreview() noexcept;
    bool isTimingActive (Branch branch) const noexcept
    {
        if (branch == Branch::daw)
            return stopCountdown >= 0 && stopCountdown < stopCountdownLimit;
        return ! model.heldNotes.isEmpty();
    }

    // Hit timing (StepEngineTiming.cpp).
    void runTiming (Branch branch, double until) noexcept;
    bool steppingEvent (double until) noexcept;
    bool cyclingEvent (double until, bool preview) noexcept;
    void steppingStart() noexcept;
    void steppingSkip() noexcept;
    void steppingEnd() noexcept;
    void steppingBoundary() noexcept;
    /** The next step becomes current at timeline position `at`. */
    void advanceStep (bool early, double at) noexcept;
    void takeWhatWaitedForTheStepsEnd (double at) noexcept;
    double stepJump() const noexcept;
    /** Where the current step's own slot ends: a step that moved on before the slot it
        follows had ended plays in the slot after that one. */
    double currentSlotEnd() const noexcept { return stepAdvancedEarly ? stepEnd + samplesPerStep : stepEnd; }
    double swingAdvance (double start, int hit, int shape) const noexcept;
    void gateOfUpcomingHit() noexcept;
    void hitNoteOns (int hit) noexcept;
    /** Ends hit `hit`; with `tieCarries` off (the step's end) a tie forward does not keep it on. */
    void hitNoteOff (int hit, bool tieCarries = true) noexcept;
    void emitForNote (const HeldNote& note, float velocity) noexcept;
    void sweepNoteOffs (bool spareNotesPassingThrough) noexcept { sweepNoteOffs (model.heldNotes, spareNotesPassingThrough); }
    void sweepNoteOffs (const HeldNoteList& notes, bool spareNotesPassingThrough) noexcept;
    void sendNoteOff (int channelNumber, int note, int time) noexcept
    {
        engineOutput.addNoteOff (channelNumber, note, time);
        made.noteOff (channelNumber, note);
    }
    /** Ends what the pattern made for input key `key` and still sounds, whatever the
        transposition was when it started. */
    void endNotesMadeFrom (int channelNumber, int key, int time) noexcept
    {
        made.forEachFrom (channelNumber, key, [&] (int note) { sendNoteOff (channelNumber, note, time); });
    }
    /** Takes the driving note at index out of the held notes and ends what the pattern
        made for it: no note of an entry that left the list sounds on. */
    void removeHeldNote (int index, int time) noexcept
    {
        if (! juce::isPositiveAndBelow (index, model.heldNotes.size()))
            return;
        const auto removed = model.heldNotes[index];
        model.heldNotes.removeAt (index);
        endNotesMadeFrom (removed.channel, removed.note, time);
    }
    void endNotesOfHeldKeys() noexcept
    {
        for (const auto& key : model.heldNotes)
            endNotesMadeFrom (key.channel, key.note, eventOffset);
    }
    /** The block's final MIDI: a note-on that finds its key still on in the output is
        preceded by a note-off, and the keys held on are followed into the next block. */
    void balanceNoteOns (juce::MidiBuffer& midi) noexcept;
    bool outputHolds (int channelNumber, int note) const noexcept
    {
        const int index = ((channelNumber - 1) & 15) * 128 + (note & 127);
        return (outputKeys[(size_t) index >> 6] & (std::uint64_t { 1 } << (index & 63))) != 0;
    }
    int noteOffRoomNeeded() const noexcept;
    void captureStart() noexcept;
    int offsetOf (double time) const noexcept;
    int steppingOffsetOf (double time) noexcept;

    ProcessorModel& model;
    Parameters& parameters;
    SequenceStateChannel& channel;
    MidiCapture* capture = nullptr;
    ZB::Audio::ForwardingProcessor* forwarder = nullptr;
    std::function<void (SequenceState&, int)> randomStepPlayed;
    bool runsStandalone = false;

    SequenceState* playingState = nullptr;
    MidiOutput engineOutput, mergeScratch;

    // Block.
    int blockLength = 0;
    bool engineActive = false;
    bool cycleHasSteps = false;
    int cycleLength = 0;
    int playingNumerator = 4, playingDenominator = 4;   // of the pattern in play
    int eventOffset = 0;
    int arpIndex = 0;
    double samplesPerMinute = 0.0;
    double sampleRateInUse = 0.0;
    double samplesPerStep = 0.0;
    float tempoMultiplier = 1.0f;
    double hostBpm = 0.0;               // the play head's tempo, as last read
    bool hostBpmKnown = false;
    bool tempoFollowsPattern = false;   // the last block worked out its tempo (standalone, or a play head's position)

    // Transport.
    bool wasPlaying = false;
    int stopCountdown = -1;
    int stopCountdownLimit = 0;
    double limitTempo = -1.0;           // what stopCountdownLimit was computed from
    int limitBlockLength = -1;
    bool stopRequested = false;
    bool countdownOverran = false;      // the limit was passed while a key was down

    // Run.
    bool runUnderWay = false;
    bool startRunPending = false;       // the next note-on handled starts a run
    bool timelineMoved = false;         // the run's window has moved past its first block
    bool previewRunning = false;
    bool previewFinished = false;       // the preview's last hit has ended
    int pitchWheelValue = 8192;

    // The keys down on the input, whatever the branch (bypass and no tempo included), and
    // what the last block played with: a change of mode, or the bypass going off, while
    // keys are down ends what sounds and lets those keys drive the new branch afresh.
    HeldNoteList keysDown;

    // What the pattern made that still sounds, by the key that drove it; and every key the
    // output holds on at the end of the last block, as the receiver sees it.
    SoundingNotes made;
    std::array<std::uint64_t, 16 * 128 / 64> outputKeys {};
    int lastMode = -1;
    bool lastBypassed = false;
    bool patternPlayedLastBlock = false;    // a play branch ran on a cycle with a filled step
    int pitchWheelChannel = 1;

    // Steps.
    int step = -1;                      // mirror of the model's currentStep
    bool stepRequested = false;         // the editor asked for a step not taken yet
    int requestedStep = -1;
    const StepSettings* currentStepSettings = nullptr;
    const StepSettings* nextStepSettings = nullptr;
    int loadedStepIndex = 0;            // -2: the preview step
    int nextStepIndex = -1;
    int currentShape = 0;

    // Hits, on the run's timeline (samples).
    int currentHit = -1;
    bool stepAdvancePending = false;
    bool stepAdvancedEarly = false;     // the step moved on before its slot ended
    bool offPending = false;            // a started hit still waits for its end
    double blockStart = 0.0;            // timeline position of the block's first sample
    double lastSteppingEvent = -std::numeric_limits<double>::infinity(); // of the run, in the stepping form
    double samplesPerHit = 0.0;
    double nextHitOn = 0.0;
    double nextHitOff = 0.0;
    double nextSamplesPerHit = 0.0;
    double stepEnd = 0.0;
    double nextStepStart = 0.0;
    double gateSamples = 0.0;
    double swingSamples = 0.0;
    double delaySamples = 0.0;
    double nextDelaySamples = 0.0;
    int timingEventsThisBlock = 0;

    // What the step loads of the last block were made from: an idle block whose pattern,
    // step and tempo are unchanged skips reloading them.
    struct LoadKey
    {
        int index = -100, stamp = -1;
        bool operator== (const LoadKey&) const = default;
    };
    LoadKey makeLoadKey (int index) const noexcept { return { index, loadStamp }; }
    void updateLoadStamp() noexcept
    {
        const double tempo = model.currentTempo.load (std::memory_order_relaxed);
        if (! (stampGeneration == patternGeneration && stampCycleLength == cycleLength && stampSamplesPerStep == samplesPerStep
               && stampTempo == tempo && stampSampleRate == sampleRateInUse))
            renewLoadStamp (tempo);
    }
    void renewLoadStamp (double tempo) noexcept;
    LoadKey currentLoadKey, nextLoadKey;
    int patternGeneration = 0;          // bumped by every adoption
    int loadStamp = 0;                  // bumped whenever anything a step load reads changes
    int stampGeneration = -1, stampCycleLength = -1;
    double stampSamplesPerStep = -1.0, stampTempo = -1.0, stampSampleRate = -1.0;
    int firstNonEmptyCache = -1;
    int firstNonEmptyGeneration = -1, firstNonEmptyLength = -1;
    bool timingHalted = false;          // the cycle became empty in the middle of a block
    bool scheduleStale = false;         // a pattern was taken during a run: its next hit is to be timed
    double staleSlotStart = 0.0;        // where the current step's slot began then
    double staleFrom = 0.0;

    JUCE_DECLARE_NON_COPYABLE (StepEngine)
};
