#include "StepEngine.h"
#include "MidiCapture.h"
#include "base/audio/ForwardingProcessor.h"

namespace
{
    constexpr int defaultReserveBytes = 64 * 1024;

    // The most one hit can emit: a note-on for every held note, then a sweep that ends
    // each key of every channel at most once (16 channels of 128 keys).
    constexpr int worstHitBytes = (HeldNoteList::maxSize + 16 * 128) * MidiOutput::bytesPerEvent;
}

StepEngine::StepEngine (ProcessorModel& modelToUse)
    : model (modelToUse),
      parameters (modelToUse.parameters),
      channel (modelToUse.channel)
{
    playingState = channel.readerSlot;
    takeTimeSignatureOf (*playingState);
    refreshCycle();
    currentStepSettings = nextStepSettings = &stepAt (0);
    currentShape = shapeOf (*currentStepSettings);
    engineOutput.reserve (defaultReserveBytes);
    mergeScratch.reserve (defaultReserveBytes);
}

StepEngine::~StepEngine() = default;

void StepEngine::prepare (double sampleRate, int maximumBlockSize)
{
    model.sampleRate.exchange (sampleRate);
    // A hit of 8 held notes is under 4 kB; the reserve covers many per block, and at
    // least two hits of every key held on every channel, plus the transport's note-offs.
    // Past it, note-ons are left out before the note-offs that end sounding notes.
    const int bytes = juce::jmax (defaultReserveBytes, maximumBlockSize * 64) + 2 * worstHitBytes
                    + 128 * MidiOutput::bytesPerEvent;
    engineOutput.reserve (bytes);
    mergeScratch.reserve (bytes);
}

//==============================================================================
// The branch's set-up for the block, then its events and hit timing (StepEngineModes.cpp).
// Called once per block from processBlock only, and inlined there.
forcedinline bool StepEngine::runBranch (Branch branch, juce::MidiBuffer& midi, int numSamples) noexcept
{
    timingHalted = false;

    switch (branch)
    {
        case Branch::perform:
        case Branch::daw:
            cycleHasSteps = firstNonEmptyStep() >= 0;
            if (! cycleHasSteps)
            {
                handleNoteOffsOnly (midi);
                return false;
            }
            if (step == -1)
                setCurrentStep (0);
            engineActive = true;
            if (! (loadedStepIndex == step && currentLoadKey.stamp == loadStamp && nextLoadKey == makeLoadKey (step)))
            {
                loadStep (step, false);
                findNextStep();
            }
            if (scheduleStale)
                rescheduleAfterAdoption();
            break;

        case Branch::shapeHold:
        {
            const int first = firstNonEmptyStep();
            if (first < 0)
            {
                handleNoteOffsOnly (midi);
                return false;
            }
            // A step emptied while no hit of it sounds gives way to the next filled one.
            if (step == -1)
                setCurrentStep (first);
            else if (! hitSounds() && shapeOf (stepAt (step)) == 0)
                setCurrentStep (juce::jmax (first, nextNonEmptyStepAfter (step)));
            engineActive = true;
            loadStep (step, false);
            break;
        }

        case Branch::preview:
            engineActive = true;
            loadPreviewStep();
            break;

        case Branch::none:
            return true;
    }

    if (branch == Branch::preview || ! isEmptyMidi (midi))
        playEvents (branch, midi, numSamples);

    if (isTimingActive (branch))
    {
        runTiming (branch, blockStart + numSamples);
        blockStart += numSamples;
        timelineMoved = true;
    }

    return true;
}

void StepEngine::playBlock (juce::MidiBuffer& midi, int numSamples, juce::AudioPlayHead* playHead)
{
    // No event can be placed in an empty block; its MIDI passes as it came.
    if (numSamples <= 0)
        return;

    blockLength = numSamples;
    engineOutput.clear();
    engineActive = false;
    timingEventsThisBlock = 0;
    sampleRateInUse = model.sampleRate.load();
    samplesPerMinute = sampleRateInUse * 60.0;

    if (! hitSounds() && channel.hasNewState())
        adoptNewPattern (blockStart, blockStart);

    refreshCycle();
    takeStepFromOutside();
    if (step >= cycleLength || step < -1)
        setCurrentStep (0);

    handlePreviewRequest();
    updateTempoAndTransport (playHead);

    const double tempo = model.currentTempo.load (std::memory_order_relaxed);
    const bool tempoUsable = tempo > 0.0 && std::isfinite (tempo) && samplesPerStep > 0.0 && std::isfinite (samplesPerStep);

    if (tempo != limitTempo || numSamples != limitBlockLength)
    {
        limitTempo = tempo;
        limitBlockLength = numSamples;

        // No tempo: the countdown cannot end (and no (int) of infinity is taken).
        const double limit = tempoUsable ? 120.0 / tempo * (double) (512.0f / (float) numSamples) * 100.0 : 0.0;
        stopCountdownLimit = ! tempoUsable || limit >= (double) std::numeric_limits<int>::max()
                                 ? std::numeric_limits<int>::max()
                                 : (int) limit;
    }

    if (! isEmptyMidi (midi))
        handleSustainPedal (midi);

    updateLoadStamp();

    if (stopCountdown != -1 || stopRequested)
        runStopCountdown (getMode());

    const int mode = getMode();
    const bool bypassed = isBypassed();
    Branch branch = Branch::none;

    if (! tempoUsable)
        branch = Branch::none;
    else if (previewRunning)
        branch = Branch::preview;
    else if (! bypassed)
        branch = mode == shapeHoldMode ? Branch::shapeHold
               : mode == dawMode       ? Branch::daw
               : mode == performMode   ? Branch::perform
                                       : Branch::none;

    if (keysMustRestart (branch, mode, bypassed))
        restartHeldKeys (midi, mode);
    else if (! isEmptyMidi (midi))
    {
        noteKeysDown (midi);
        // Keys let go while no branch reads them (bypass, no tempo) leave the pass-through
        // list too: an entry left behind would spare that note from every later sweep.
        if (branch == Branch::none)
            forgetReleasedPassThroughKeys (midi);
    }

    // The preview's own note-on and note-off are read by the preview branch only; they
    // never reach the host or another branch.
    if (branch != Branch::preview && ! isEmptyMidi (model.pendingMidi))
        model.pendingMidi.clear();

    const bool played = branch != Branch::none && runBranch (branch, midi, numSamples);
    patternPlayedLastBlock = played && branch != Branch::preview;
    if (branch != Branch::none && ! played)
    {
        // An empty cycle: the block's MIDI goes on as it came (plus any transport note-offs).
        if (! engineOutput.isEmpty())
            passThroughWithEngineEvents (midi);
        return;
    }

    finishBlock (midi, numSamples);
}

void StepEngine::takeStepFromOutside() noexcept
{
    // The editor asks for a step (none, when it clears steps or changes the mode) by writing
    // the current step. Like a new pattern, it is taken only while no hit sounds; asked for
    // during a hit, it waits for the step's end (advanceStep), and the step in play is shown
    // meanwhile.
    if (! stepRequested && model.currentStep.load (std::memory_order_relaxed) == step)
        return;

    setCurrentStep (step);
    if (stepRequested && ! hitSounds())
        takeRequestedStep (blockStart);
}

void StepEngine::takeRequestedStep (double from) noexcept
{
    stepRequested = false;
    setCurrentStep (requestedStep);
    markScheduleStale (from);
}

void StepEngine::markScheduleStale (double from) noexcept
{
    // The step now current keeps its place on the run's timeline; what it and the steps
    // after it play is timed afresh once they are loaded.
    if (stepEnd > 0.0)
    {
        scheduleStale = true;
        staleSlotStart = stepAdvancedEarly ? stepEnd : stepEnd - samplesPerStep;
        staleFrom = from;
    }
}

//==============================================================================
void StepEngine::adoptNewPattern (double from, double at) noexcept
{
    // The pattern comes with its bars and time signature as one: the cycle and the step
    // length change here only, between hits, never under one that sounds.
    playingState = channel.acquireLatest();
    ++patternGeneration;
    takeTimeSignatureOf (*playingState);
    model.applyTimeSignatureOf (*playingState);
    refreshCycle();

    // The step length (its tempo and time signature) is the new pattern's at once, also for
    // the rest of a block that took it between two hits: what is left of the slot under way,
    // every step after it and the jump to the next filled step are all measured in it.
    if (tempoFollowsPattern)
        setStepLength (tempoOfPlayingPattern(), at);
    markScheduleStale (from);
    updateLoadStamp();

    // A step past a shortened cycle goes on from the cycle's first step.
    if (step >= cycleLength)
        setCurrentStep (0);

    currentStepSettings = loadedStepIndex == -2 ? &playingState->previewStep : &stepAt (loadedStepIndex);
    nextStepSettings = &stepAt (juce::jmax (0, nextStepIndex));
    currentShape = shapeOf (*currentStepSettings);
}

void StepEngine::answerPreviewRequest (int request) noexcept
{
    auto& preview = playingState->previewStep;

    if (request == -1)
    {
        if (preview.shapeValue != 0)
        {
            preview.shapeValue = 0;
            model.pendingMidi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64), 0);
        }
    }
    else if (model.heldNotes.isEmpty())
    {
        previewRunning = true;
        previewFinished = false;
        preview.shapeValue = juce::jlimit (0, StepSettings::maxHits, request);
        model.pendingMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64), 0);
    }
}

// Called once per block from processBlock only: inlined there, with the rare
// transport changes kept out of line.
forcedinline void StepEngine::updateTempoAndTransport (juce::AudioPlayHead* playHead) noexcept
{
    const int multiplierIndex = parameters.tempoMultiplier->getIndex();
    tempoMultiplier = multiplierIndex == 0 ? 0.5f : multiplierIndex == 2 ? 2.0f : 1.0f;

    tempoFollowsPattern = false;
    if (runsStandalone)
    {
        playingState->tempoSource = internalTempoSource;
        setStepLength (tempoOfPlayingPattern(), blockStart);
        tempoFollowsPattern = true;
        return;
    }

    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    hostBpm = position->getBpm().orFallback (0.0);
    hostBpmKnown = true;
    setStepLength (tempoOfPlayingPattern(), blockStart);
    tempoFollowsPattern = true;

    if (forwarder != nullptr)
        forwarder->tryPassPlayHead (playHead);

    const bool playing = position->getIsPlaying();
    if (playing != wasPlaying)
        transportChanged (playing);
}

double StepEngine::tempoOfPlayingPattern() const noexcept
{
    if (runsStandalone || playingState->tempoSource == internalTempoSource)
        return (double) tempoMultiplier * playingState->internalTempo;
    if (playingState->tempoSource == hostTempo && hostBpmKnown)
        return (double) tempoMultiplier * hostBpm;
    return model.currentTempo.load (std::memory_order_relaxed);
}

void StepEngine::setStepLength (double tempo, double from) noexcept
{
    const int denominator = juce::jmax (1, playingDenominator);
    model.currentTempo.store (tempo, std::memory_order_relaxed);
    const double length = tempo > 0.0 ? samplesPerMinute / tempo * (double) (4.0f / (float) denominator) : 0.0;
    if (length != samplesPerStep && length > 0.0 && samplesPerStep > 0.0 && std::isfinite (length) && std::isfinite (samplesPerStep))
        retimeScheduled (length, from);
    samplesPerStep = length;
}

void StepEngine::retimeScheduled (double length, double from) noexcept
{
    // Every change of the step length in force comes here (the host's tempo, the multiplier,
    // a pattern's own tempo, tempo source or time signature, the sample rate). What is
    // scheduled after `from` keeps its place in steps: what is left of a hit, of the step and
    // of the skip over empty steps is measured in the new length, so a ramp of small changes
    // moves the hits as smoothly as the tempo moves. The steps' hit lengths, swing and delays
    // are loaded afresh in the new length, as the load stamp follows the step length.
    const double ratio = length / samplesPerStep;
    auto scaled = [=] (double t) { return t > from ? from + (t - from) * ratio : t; };

    // Times the timing compares for equality stay equal.
    const bool onSlotEnd = nextHitOn == currentSlotEnd();
    const bool onNextStep = nextHitOn == nextStepStart;
    const bool endsAtStart = nextHitOff == nextHitOn;

    stepEnd = scaled (stepEnd);
    nextHitOn = onSlotEnd ? (stepAdvancedEarly ? stepEnd + length : stepEnd) : scaled (nextHitOn);
    nextStepStart = onNextStep ? nextHitOn : scaled (nextStepStart);
    nextHitOff = endsAtStart ? nextHitOn : scaled (nextHitOff);
    gateSamples *= ratio;

    // The slot a pattern or a step taken now plays from lies on the new grid too, also when
    // it began before `from`.
    if (scheduleStale)
        staleSlotStart = from + (staleSlotStart - from) * ratio;
}

void StepEngine::transportChanged (bool playing) noexcept
{
    const bool follow = playingState->followTransport;

    if (playing && ! wasPlaying)
    {
        wasPlaying = true;
        if (getMode() != shapeHoldMode && follow)
            setMode (dawMode);

        const int offChannel = model.heldNotes.isEmpty() ? 1 : model.heldNotes[0].channel;
        for (int note = 0; note < 128; ++note)
            sendNoteOff (offChannel, note, 0);
        made.forEach ([this] (int channelNumber, int note) { sendNoteOff (channelNumber, note, 0); });
        model.heldNotes.clear();
        keysDown.clear(); // forgotten until pressed again, as the held notes are

        const int mode = getMode();
        if (mode == shapeHoldMode)
        {
            const int first = firstNonEmptyStep();
            if (first >= 0)
                restartFromStep (first);
        }
        else if (mode == dawMode)
        {
            restartFromStep (0);
        }
    }
    else if (! playing && wasPlaying)
    {
        wasPlaying = false;
        if (follow)
        {
            if (stopCountdown == -1)
            {
                if (getMode() != shapeHoldMode)
                    setMode (performMode);
            }
            else
            {
                stopRequested = true;
            }
        }
    }
}

void StepEngine::handleSustainPedal (const juce::MidiBuffer& midi) noexcept
{
    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        if (meta.numBytes < 3 || (d[0] & 0xf0) != 0xb0 || d[1] != 64 || d[2] < 64)
            continue;

        if (playingState->sustainPedalMode == 1)
        {
            auto& holder = parameters.sequencerBypass;
            const bool attached = holder->getParameterIndex() >= 0;
            if (attached) holder->beginChangeGesture();
            holder.set (! holder->get());
            if (attached) holder->endChangeGesture();
        }
        else if (playingState->sustainPedalMode == 2)
        {
            model.toggleKeyRangeOff();
        }
    }
}

void StepEngine::runStopCountdown (int mode) noexcept
{
    const bool noteHeld = ! model.heldNotes.isEmpty();

    if (cycleHasSteps && stopCountdown != -1 && (mode != dawMode || ! noteHeld))
        if (stopCountdown < std::numeric_limits<int>::max())
            ++stopCountdown;

    // The limit follows the block length and tempo, so the count may overtake it; it
    // ends the run on reaching or passing it. Passed while a key is down, it waits for
    // the transport stop or a new DAW press instead, as the count then runs on.
    if (stopCountdown != -1 && stopCountdown >= stopCountdownLimit && noteHeld)
        countdownOverran = true;

    const bool limitReached = stopCountdown != -1 && stopCountdown >= stopCountdownLimit && ! countdownOverran;
    if (! ((limitReached || stopRequested) && ! noteHeld))
        return;

    runUnderWay = stopRequested = false;
    stopCountdown = -1;
    countdownOverran = false;
    forgetRunTiming();

    if (! wasPlaying && mode != shapeHoldMode && playingState->followTransport)
        setMode (performMode);

    rewindToFirstStep();
}

void StepEngine::forgetRunTiming() noexcept
{
    blockStart = nextHitOn = nextHitOff = stepEnd = 0.0;
    lastSteppingEvent = -std::numeric_limits<double>::infinity();
    scheduleStale = false;
    currentHit = -1;
    stepAdvancePending = startRunPending = false;
    offPending = stepAdvancedEarly = timelineMoved = false;
}

void StepEngine::rewindToFirstStep() noexcept
{
    if (juce::isPositiveAndBelow (step, cycleLength) && shapeOf (stepAt (step)) > 0
        && ! playingState->captureToMidiFile && playingState->selectLastPlayedStep)
        selectStepInEditor (step);

    restartFromStep (0);
    arpIndex = 0;
    loadStep (0, true);
    findNextStep();
}

//==============================================================================
forcedinline void StepEngine::finishBlock (juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (pitchWheelValue != 8192)
        engineOutput.add3 (0xe0 | ((pitchWheelChannel - 1) & 15), pitchWheelValue & 127, (pitchWheelValue >> 7) & 127, 0);

    const bool captureRequested = playingState->captureToMidiFile;
    if (capture != nullptr)
    {
        capture->countBlock (captureRequested, numSamples, samplesPerMinute,
                             model.currentTempo.load (std::memory_order_relaxed));
        if (! engineOutput.isEmpty())
            capture->copyEvents (engineOutput.get(), captureRequested);
    }

    if (engineActive)
    {
        // While a branch plays, only what it emitted leaves the engine (nothing to
        // exchange when it emitted nothing).
        if (engineOutput.isEmpty())
        {
            if (! isEmptyMidi (midi))
                midi.clear();
        }
        else
            engineOutput.swapWith (midi);
        return;
    }

    finishInactiveBlock (midi, numSamples);
}

void StepEngine::finishInactiveBlock (juce::MidiBuffer& midi, int numSamples) noexcept
{
    if (! model.heldNotes.isEmpty())
    {
        eventOffset = juce::jlimit (0, numSamples - 1, eventOffset);
        sweepNoteOffs (false);

        model.heldNotes.clear();
        previewRunning = false;
        resetRunToStepZero();
    }

    // No branch ran (bypass, no tempo): the block's MIDI passes unchanged, with the
    // engine's own events added.
    if (! engineOutput.isEmpty())
        passThroughWithEngineEvents (midi);
}

void StepEngine::passThroughWithEngineEvents (juce::MidiBuffer& midi) noexcept
{
    mergeScratch.clear();

    auto input = midi.cbegin();
    const auto inputEnd = midi.cend();
    const auto& own = engineOutput.get();
    auto ownIt = own.cbegin();
    const auto ownEnd = own.cend();

    while (input != inputEnd || ownIt != ownEnd)
    {
        // On the same sample the engine's own events go first: they end what sounded before
        // (a sweep, the transport's note-offs), so a key passed on at that sample is not
        // ended as soon as it began.
        if (ownIt == ownEnd || (input != inputEnd && (*input).samplePosition < juce::jlimit (0, blockLength - 1, (*ownIt).samplePosition)))
        {
            const auto meta = *input;
            mergeScratch.add (meta.data, meta.numBytes, meta.samplePosition);
            ++input;
        }
        else
        {
            const auto meta = *ownIt;
            mergeScratch.add (meta.data, meta.numBytes, juce::jlimit (0, blockLength - 1, meta.samplePosition));
            ++ownIt;
        }
    }

    mergeScratch.swapWith (midi);
}

void StepEngine::balanceNoteOns (juce::MidiBuffer& midi) noexcept
{
    if (isEmptyMidi (midi))
        return;

    // A note event's key (channel and note) as an index, or -1; `on` tells which it is.
    auto keyOf = [] (const juce::MidiMessageMetadata& meta, bool& on)
    {
        const auto* d = meta.data;
        if (meta.numBytes < 3 || ((d[0] & 0xf0) != 0x90 && (d[0] & 0xf0) != 0x80))
            return -1;
        on = (d[0] & 0xf0) == 0x90 && d[2] != 0;
        return (d[0] & 0x0f) * 128 + (d[1] & 127);
    };
    auto isSet = [] (const auto& keys, int index) { return (keys[(size_t) index >> 6] & (std::uint64_t { 1 } << (index & 63))) != 0; };
    auto set = [] (auto& keys, int index, bool on)
    {
        const auto bit = std::uint64_t { 1 } << (index & 63);
        keys[(size_t) index >> 6] = on ? (keys[(size_t) index >> 6] | bit) : (keys[(size_t) index >> 6] & ~bit);
    };

    // Most blocks only move the keys on: they are checked without copying the events.
    auto keys = outputKeys;
    bool doubled = false;
    for (const auto meta : midi)
    {
        bool on = false;
        const int index = keyOf (meta, on);
        if (index < 0)
            continue;
        if (on && isSet (keys, index))
        {
            doubled = true;
            break;
        }
        set (keys, index, on);
    }

    if (! doubled)
    {
        outputKeys = keys;
        return;
    }

    mergeScratch.clear();
    for (const auto meta : midi)
    {
        bool on = false;
        const int index = keyOf (meta, on);
        if (index >= 0)
        {
            if (on && isSet (outputKeys, index))
                mergeScratch.add3 (0x80 | (index >> 7), index & 127, 64, meta.samplePosition);
            set (outputKeys, index, on);
        }
        mergeScratch.add (meta.data, meta.numBytes, meta.samplePosition);
    }
    mergeScratch.swapWith (midi);
}

void StepEngine::resetRunToStepZero() noexcept
{
    blockStart = nextHitOn = nextHitOff = stepEnd = 0.0;
    lastSteppingEvent = -std::numeric_limits<double>::infinity();
    scheduleStale = false;
    currentHit = -1;
    stepAdvancePending = false;
    offPending = stepAdvancedEarly = timelineMoved = false;
    restartFromStep (0);
    arpIndex = 0;
    loadStep (0, true);
    findNextStep();
}

//==============================================================================
void StepEngine::noteKeysDown (const juce::MidiBuffer& midi) noexcept
{
    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        if (meta.numBytes < 3)
            continue;

        const int kind = d[0] & 0xf0, channelNumber = (d[0] & 0x0f) + 1;
        if (kind == 0x90 && d[2] != 0)
        {
            keysDown.add ({ d[1], channelNumber, d[2] });
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            for (int i = 0; i < keysDown.size(); ++i)
                if (keysDown[i].note == d[1] && keysDown[i].channel == channelNumber)
                {
                    keysDown.removeAt (i);
                    break;
                }
        }
    }
}

void StepEngine::forgetReleasedPassThroughKeys (const juce::MidiBuffer& midi) noexcept
{
    for (const auto meta : midi)
    {
        const auto* d = meta.data;
        if (meta.numBytes >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0)))
            model.passThroughNotes.removeFirst ((d[0] & 0x0f) + 1, d[1]);
    }
}

bool StepEngine::keysMustRestart (Branch branch, int mode, bool bypassed) noexcept
{
    const bool modeChanged = lastMode != -1 && mode != lastMode;
    const bool bypassEnded = lastBypassed && ! bypassed;
    lastMode = mode;
    lastBypassed = bypassed;

    const bool playBranch = branch == Branch::perform || branch == Branch::daw || branch == Branch::shapeHold;
    if (! playBranch)
        return false;
    if ((modeChanged || bypassEnded) && ! (keysDown.isEmpty() && model.heldNotes.isEmpty()))
        return true;

    // The pattern plays again after blocks in which it could not (an empty cycle): keys
    // pressed meanwhile went out as they came and drive nothing yet, so all keys down
    // start afresh, as after a mode change.
    return ! patternPlayedLastBlock && firstNonEmptyStep() >= 0 && hasKeyDownDrivingNothing();
}

bool StepEngine::hasKeyDownDrivingNothing() const noexcept
{
    for (const auto& key : keysDown)
        if (model.heldNotes.indexOfKey (key.note, key.channel) < 0 && ! model.passThroughNotes.contains (key.channel, key.note))
            return true;
    return false;
}

void StepEngine::restartHeldKeys (juce::MidiBuffer& midi, int mode) noexcept
{
    // What sounds ends at the block's start: the pattern's notes and the keys that went
    // out as they came (passed through, or played while bypassed).
    eventOffset = 0;
    {
        HeldNoteList sounding;
        for (const auto& note : model.heldNotes)
            sounding.add (note);
        for (const auto& key : keysDown)
            sounding.add (key);
        sweepNoteOffs (sounding, false);
    }

    model.heldNotes.clear();
    model.passThroughNotes.clear();
    stopCountdown = -1;
    countdownOverran = stopRequested = runUnderWay = startRunPending = false;

    // Nothing sounds any more: a pattern that waited for a hit to end is taken now, so the
    // keys are sorted by the key range of the pattern they go on to drive, not of the one
    // it replaces in the next block.
    forgetRunTiming();
    if (channel.hasNewState())
    {
        adoptNewPattern (blockStart, blockStart);
        if (step >= cycleLength || step < -1)
            setCurrentStep (0);
    }
    resetRunToStepZero();
    if (mode == shapeHoldMode)
        if (const int first = firstNonEmptyStep(); first >= 0)
            restartFromStep (first);

    // The keys still down come first in the block, as if pressed at its start.
    mergeScratch.clear();
    for (const auto& key : keysDown)
    {
        const juce::uint8 bytes[] { (juce::uint8) (0x90 | ((key.channel - 1) & 15)), (juce::uint8) key.note, (juce::uint8) key.velocity };
        mergeScratch.add (bytes, 3, 0);
    }
    for (const auto meta : midi)
        mergeScratch.add (meta.data, meta.numBytes, meta.samplePosition);

    noteKeysDown (midi);
    mergeScratch.swapWith (midi);
}

void StepEngine::setMode (int mode) noexcept
{
    auto& holder = parameters.mode;
    const bool attached = holder->getParameterIndex() >= 0;
    if (attached) holder->beginChangeGesture();
    holder.set (mode);
    if (attached) holder->endChangeGesture();
    lastMode = mode; // the engine's own switches (transport) are not a musician's
}

//==============================================================================
double StepEngine::delayToSamples (float ticks) const noexcept
{
    const double tempo = model.currentTempo.load (std::memory_order_relaxed);
    if (tempo <= 0.0)
        return 0.0;
    return 60000.0 / tempo / 960.0 * (double) ticks * sampleRateInUse / 1000.0;
}

void StepEngine::renewLoadStamp (double tempo) noexcept
{
    stampGeneration = patternGeneration;
    stampCycleLength = cycleLength;
    stampSamplesPerStep = samplesPerStep;
    stampTempo = tempo;
    stampSampleRate = sampleRateInUse;
    ++loadStamp;
}

void StepEngine::loadStep (int index, bool setGate) noexcept
{
    index = juce::jlimit (0, SequenceState::numSteps - 1, index);
    const auto key = makeLoadKey (index);
    if (! setGate && loadedStepIndex == index && key == currentLoadKey)
        return;

    currentLoadKey = key;
    loadedStepIndex = index;
    currentStepSettings = &stepAt (loadedStepIndex);
    currentShape = shapeOf (*currentStepSettings);

    if (currentShape != 0)
    {
        samplesPerHit = samplesPerStep / currentShape;
        const int swing = juce::jlimit (0, 100, playingState->globalSwing);
        swingSamples = swing * (samplesPerHit * 0.3333333432674408) / 100.0;
        delaySamples = delayToSamples (currentStepSettings->delay);
    }

    if (setGate)
        gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
}

void StepEngine::loadPreviewStep() noexcept
{
    const auto& preview = playingState->previewStep;
    if (shapeOf (preview) == 0)
        return;

    loadedStepIndex = -2;
    currentStepSettings = &preview;
    currentShape = shapeOf (preview);
    samplesPerHit = samplesPerStep / currentShape;
}

void StepEngine::findNextStep() noexcept
{
    const auto key = makeLoadKey (step);
    if (key == nextLoadKey)
        return;

    nextLoadKey = key;
    const int found = nextNonEmptyStepAfter (step);
    if (found < 0)
        return;

    nextStepIndex = found;
    nextStepSettings = &stepAt (found);
    nextSamplesPerHit = samplesPerStep / shapeOf (*nextStepSettings);
    nextDelaySamples = delayToSamples (nextStepSettings->delay);
}

int StepEngine::nextNonEmptyStepAfter (int index) const noexcept
{
    int candidate = index;
    for (int i = 0; i < cycleLength; ++i)
    {
        ++candidate;
        if (candidate >= cycleLength || candidate < 0)
            candidate = 0;
        if (shapeOf (stepAt (candidate)) != 0)
            return candidate;
    }
    return -1;
}

int StepEngine::findFirstNonEmptyStep() noexcept
{
    firstNonEmptyGeneration = patternGeneration;
    firstNonEmptyLength = cycleLength;
    firstNonEmptyCache = -1;
    for (int i = 0; i < cycleLength; ++i)
        if (shapeOf (stepAt (i)) != 0)
            return firstNonEmptyCache = i;
    return -1;
}

void StepEngine::setCurrentStep (int index) noexcept
{
    // The editor writes the same atomic to ask for a step: a value found there that this
    // thread did not write is such a request, kept to be taken when no hit sounds.
    const int found = model.currentStep.exchange (index, std::memory_order_relaxed);
    if (found != step)
    {
        stepRequested = true;
        requestedStep = found;
    }
    step = index;
}

void StepEngine::selectStepInEditor (int index) noexcept
{
    // The editor takes it into the working pattern, which only the message thread writes.
    channel.postSelection (index);
}

void StepEngine::stepHasPlayed (int index) noexcept
{
    if (! (randomStepPlayed && juce::isPositiveAndBelow (index, SequenceState::numSteps) && stepAt (index).isRandom))
        return;

    // Redrawn in place in the copy this thread plays: what was loaded from it is loaded anew.
    randomStepPlayed (*playingState, index);
    ++patternGeneration;
    updateLoadStamp();
}
