#include "StepEngine.h"

// The play branches: which notes drive the pattern, run starts and releases, and the
// block's MIDI read event by event with the hit timing worked through in between.

void StepEngine::playEvents (Branch branch, juce::MidiBuffer& midi, int numSamples) noexcept
{
    auto handle = [&] (const juce::MidiMessageMetadata& meta)
    {
        const int pos = juce::jlimit (0, numSamples - 1, meta.samplePosition);
        if (isTimingActive (branch))
            runTiming (branch, blockStart + pos);

        const auto message = meta.getMessage();

        if (message.isNoteOn())
        {
            if (branch == Branch::preview)
            {
                model.heldNotes.add ({ message.getNoteNumber(), message.getChannel(), message.getVelocity() });
                startRun (branch, pos);
                return;
            }

            if (branch == Branch::daw)
            {
                stopCountdown = 0;
                countdownOverran = false;
                if (timelineMoved)
                    runUnderWay = true;
            }

            inputNoteOn (message, pos, branch);
            if (startRunPending)
                startRun (branch, pos);
            return;
        }

        if (message.isNoteOff())
        {
            if (branch == Branch::preview)
            {
                const int index = model.heldNotes.indexOfKey (message.getNoteNumber(), message.getChannel());
                removeHeldNote (index >= 0 ? index : 0, pos);
                if (model.heldNotes.isEmpty())
                    releasePreview();
            }
            else
            {
                const bool driving = inputNoteOff (message, pos);
                const bool noneLeft = model.heldNotes.isEmpty();

                if (branch == Branch::perform && noneLeft && (driving || isInRange (message.getNoteNumber())))
                    releasePerform();
                else if (branch == Branch::shapeHold && noneLeft)
                    releaseShapeHold();
            }

            // Ends at once the note the pattern made for this key, also when the
            // transposition changed while it sounded.
            const int transposed = message.getNoteNumber() + parameters.globalTranspose->get();
            if (juce::isPositiveAndBelow (transposed, 128))
                sendNoteOff (message.getChannel(), transposed, pos);
            endNotesMadeFrom (message.getChannel(), message.getNoteNumber(), pos);
            return;
        }

        if (branch == Branch::preview || message.isSustainPedalOn() || message.isSustainPedalOff())
            return;

        if (message.isPitchWheel())
        {
            pitchWheelValue = message.getPitchWheelValue();
            pitchWheelChannel = message.getChannel();
        }

        engineOutput.add (meta.data, meta.numBytes, pos);
    };

    if (branch == Branch::preview)
    {
        for (const auto meta : model.pendingMidi)
            handle (meta);
        model.pendingMidi.clear();
    }

    for (const auto meta : midi)
        handle (meta);
}

void StepEngine::handleNoteOffsOnly (const juce::MidiBuffer& midi) noexcept
{
    // An empty cycle plays nothing, but released keys must still leave the lists.
    for (const auto meta : midi)
    {
        const auto message = meta.getMessage();
        if (! message.isNoteOff())
            continue;

        const int pos = juce::jlimit (0, blockLength - 1, meta.samplePosition);
        const int index = model.heldNotes.indexOfKey (message.getNoteNumber(), message.getChannel());
        if (index >= 0)
            removeHeldNote (index, pos);
        else
            model.passThroughNotes.removeFirst (message.getChannel(), message.getNoteNumber());
        endNotesMadeFrom (message.getChannel(), message.getNoteNumber(), pos);
    }
}

bool StepEngine::isInRange (int note) const noexcept
{
    return model.keyRangeOff.load (std::memory_order_relaxed)
        || (note >= playingState->lowKey && note <= playingState->highKey);
}


void StepEngine::inputNoteOn (const juce::MidiMessage& message, int pos, Branch branch) noexcept
{
    const int note = message.getNoteNumber();
    auto& held = model.heldNotes;
    auto pass = [&]
    {
        engineOutput.add (message.getRawData(), message.getRawDataSize(), pos);
        model.passThroughNotes.add (message.getChannel(), note);
    };

    if (! isInRange (note))
    {
        pass();
        if (! held.isEmpty())
            startRunPending = false;
        return;
    }

    const HeldNote entry { note, message.getChannel(), message.getVelocity() };
    if (playingState->collectAllNotes || held.isEmpty())
        held.add (entry);
    else
        pass();

    startRunPending = held.size() == 1 && model.passThroughNotes.isEmpty()
                      && (branch != Branch::daw || ! runUnderWay);
}

bool StepEngine::inputNoteOff (const juce::MidiMessage& message, int pos) noexcept
{
    // The key leaves whichever list holds it, whatever the key range says now, so a
    // range change while keys are down leaves nothing stuck.
    const int note = message.getNoteNumber();
    auto pass = [&] { engineOutput.add (message.getRawData(), message.getRawDataSize(), pos); };

    const int index = model.heldNotes.indexOfKey (note, message.getChannel());
    if (index >= 0)
    {
        removeHeldNote (index, pos);
        return true;
    }

    if (model.passThroughNotes.removeFirst (message.getChannel(), note))
    {
        pass();
        return false;
    }

    // A key never seen: an in-range one collected with the others drove nothing and
    // is not sent on, unless it went out as it came (while the cycle was empty, or the
    // engine bypassed) and still sounds; anything else passes as it would have.
    const bool wentOutAsItCame = outputHolds (message.getChannel(), note) && ! made.isOn (message.getChannel(), note);
    if (wentOutAsItCame || ! (isInRange (note) && playingState->collectAllNotes))
        pass();
    return false;
}

void StepEngine::startRun (Branch branch, int pos) noexcept
{
    // The run's timeline starts at the note itself.
    startRunPending = false;
    blockStart = -(double) pos;
    lastSteppingEvent = -std::numeric_limits<double>::infinity();
    scheduleStale = false;
    timelineMoved = false;
    offPending = false;

    if (branch == Branch::perform || branch == Branch::daw)
    {
        // Every PERFORM press plays the pattern from its first step, also when another
        // mode (SHAPE HOLD) left the step elsewhere.
        if (branch == Branch::perform && step != 0)
        {
            setCurrentStep (0);
            arpIndex = 0;
            loadStep (0, false);
            findNextStep();
        }
        stepRequested = false; // the run's start answers a step asked for before it

        stepAdvancedEarly = false;
        if (currentShape != 0)
        {
            nextHitOn = delaySamples;
            gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
        }
        else
        {
            const int distance = nextStepIndex > step ? nextStepIndex - step : nextStepIndex + cycleLength - step;
            nextHitOn = distance * samplesPerStep + nextDelaySamples;
            gateSamples = nextStepSettings->getGate (0) * nextSamplesPerHit / 100.0;
        }

        nextHitOff = nextHitOn + gateSamples;
        stepEnd = (branch == Branch::perform ? (double) (step + 1) : 1.0) * samplesPerStep;
        return;
    }

    nextHitOn = delaySamples;
    gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
    if (nextHitOn >= 0.0)
        nextHitOff = nextHitOn + gateSamples;
    if (branch == Branch::preview)
        previewFinished = false;
}

void StepEngine::releasePerform() noexcept
{
    forgetRunTiming();
    rewindToFirstStep();
}

void StepEngine::releaseShapeHold() noexcept
{
    blockStart = nextHitOn = nextHitOff = 0.0;
    currentHit = -1;
    startRunPending = false;
    offPending = false;

    stepHasPlayed (step);

    const int next = nextNonEmptyStepAfter (step);
    if (next >= 0)
    {
        setCurrentStep (next);
        if (playingState->selectLastPlayedStep && ! playingState->captureToMidiFile)
            selectStepInEditor (next);
    }

    loadStep (step, true);
}

void StepEngine::releasePreview() noexcept
{
    blockStart = nextHitOn = nextHitOff = 0.0;
    currentHit = -1;
    startRunPending = false;
    offPending = false;
    previewRunning = false;
    previewFinished = false;
}
