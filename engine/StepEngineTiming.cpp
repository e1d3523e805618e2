#include "StepEngine.h"
#include "MidiCapture.h"

// Hit timing: turns shapes, delays, gates, ties and swing into sample positions on the
// run's timeline. Events are taken strictly in time order (a pending end before a start
// at the same time, a step boundary before a start), as many as fall before `until`, so
// the result never depends on where the host cuts its blocks.

namespace
{
    // The sample an event at timeline position t sounds on: nearest, halves up.
    inline double sampleOf (double t) noexcept { return std::floor (t + 0.5 + 1.5e-8); }

    // A hit due less than this before its step's end is moved onto the end.
    constexpr double snapToStepEnd = 1.0;
}

int StepEngine::offsetOf (double time) const noexcept
{
    const double offset = sampleOf (time) - blockStart;
    if (! (offset > 0.0))
        return 0;
    return offset >= (double) (blockLength - 1) ? blockLength - 1 : (int) offset;
}

int StepEngine::steppingOffsetOf (double time) noexcept
{
    // A step's events never go back in time: an end worked out before its own start (a
    // next step pulled early by its delay) comes with the start, not before it.
    lastSteppingEvent = std::max (lastSteppingEvent, time);
    return offsetOf (lastSteppingEvent);
}

void StepEngine::runTiming (Branch branch, double until) noexcept
{
    const bool stepping = branch == Branch::perform || branch == Branch::daw;

    while (timingEventsThisBlock < maxTimingEventsPerBlock)
    {
        const bool handled = stepping ? steppingEvent (until) : cyclingEvent (until, branch == Branch::preview);
        if (! handled)
            break;
        ++timingEventsThisBlock;
    }
}

double StepEngine::swingAdvance (double start, int hit, int shape) const noexcept
{
    if ((hit & 1) != 0)
        return start + samplesPerHit - swingSamples;
    if (hit < shape - 1)
        return start + samplesPerHit + swingSamples;
    return start + samplesPerHit;
}

double StepEngine::stepJump() const noexcept
{
    // Empty steps between this one and the next non-empty one are skipped whole.
    const int skipped = nextStepIndex > step ? nextStepIndex - step - 1
                                             : nextStepIndex + cycleLength - step - 1;
    return skipped * samplesPerStep + currentSlotEnd() + nextDelaySamples;
}

//==============================================================================
// Stepping form (PERFORM and DAW).

bool StepEngine::steppingEvent (double until) noexcept
{
    if (timingHalted || samplesPerStep <= 0.0)
        return false;

    // A hit whose end was timed at an earlier, slower tempo ends when the next one starts at
    // the latest, so that its end is never taken for the end of the hit after it.
    if (offPending && nextHitOff > nextHitOn && nextHitOn >= 0.0)
        nextHitOff = nextHitOn;

    enum Kind { end, boundary, start, none };
    Kind kind = none;
    double best = 0.0;

    auto consider = [&] (Kind candidate, double time)
    {
        if (kind == none || time < best || (time == best && candidate < kind))
        {
            kind = candidate;
            best = time;
        }
    };

    if (offPending && sampleOf (nextHitOff) < until)
        consider (end, nextHitOff);
    if (sampleOf (stepEnd - 1.0) < until)
        consider (boundary, stepEnd - 1.0);
    if (sampleOf (nextHitOn) < until)
        consider (start, nextHitOn);

    switch (kind)
    {
        case end:      steppingEnd(); return true;
        case boundary: steppingBoundary(); return true;
        case start:    if (nextHitOn < 0.0) steppingSkip(); else steppingStart(); return true;
        case none:     break;
    }
    return false;
}

void StepEngine::gateOfUpcomingHit() noexcept
{
    const int h = currentHit;
    const int shape = currentShape;

    if (h >= 0 && h < shape - 1)
    {
        // The step was cut short by its delay: the upcoming hit opens the next step.
        if (nextHitOn == nextStepStart && stepAdvancePending)
            gateSamples = nextStepSettings->getGate (0) * nextSamplesPerHit / 100.0;
        else
            gateSamples = currentStepSettings->getGate (h + 1) * samplesPerHit / 100.0;
    }
    else if (h == shape - 1 && h >= 0)
    {
        if (nextHitOn == currentSlotEnd() || nextHitOn == nextStepStart)
            gateSamples = nextStepSettings->getGate (0) * nextSamplesPerHit / 100.0;
        else
            gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
    }
}

void StepEngine::steppingEnd() noexcept
{
    const double endedAt = nextHitOff;
    eventOffset = steppingOffsetOf (nextHitOff);
    hitNoteOff (currentHit);
    offPending = false;
    gateOfUpcomingHit();
    nextHitOff = nextHitOn + gateSamples;

    // The next step's first hit comes at or before this step's end: the step is over.
    if (nextHitOn <= stepEnd && currentHit == currentShape - 1 && ! stepAdvancePending)
        advanceStep (true, endedAt);
}

void StepEngine::steppingSkip() noexcept
{
    // A negative delay put the hit before the run began.
    const int h = currentHit;
    currentHit = h + 1 >= currentShape ? 0 : h + 1;
    captureStart();

    const double before = nextHitOn;
    nextHitOn = swingAdvance (nextHitOn, currentHit, currentShape);
    if (nextHitOn < nextHitOff)
        nextHitOff -= swingSamples;
    if (currentSlotEnd() <= std::ceil (nextHitOn))
        nextHitOn = nextStepStart = stepJump();
    if (! (nextHitOn > before))
        nextHitOn = 0.0;
    nextHitOff = nextHitOn + gateSamples;
}

void StepEngine::steppingStart() noexcept
{
    // A start due while the step has no hit left (a negative delay of the next step
    // brings its first hit before this step's end): the step moves on first.
    if (currentShape == 0 || currentHit >= currentShape - 1)
    {
        stepHasPlayed (step);
        setCurrentStep (nextStepIndex >= 0 ? nextStepIndex : 0);
        currentHit = -1;
        stepAdvancePending = false;
        stepAdvancedEarly = true;
        takeWhatWaitedForTheStepsEnd (nextHitOn);
        loadStep (step, false);
        findNextStep();
        // A pattern taken here times the next start afresh: it comes as its own event.
        if (scheduleStale && rescheduleAfterAdoption())
            return;

        if (currentShape == 0)
        {
            timingHalted = true;
            return;
        }
    }

    eventOffset = steppingOffsetOf (nextHitOn);
    const int hit = currentHit + 1;
    currentHit = hit;
    hitNoteOns (hit);
    captureStart();

    // A step that moved on early plays up to the end of its own slot, not the one before.
    const double slotEnd = currentSlotEnd();
    nextHitOn = swingAdvance (nextHitOn, hit, currentShape);
    if (nextHitOn >= slotEnd - snapToStepEnd && slotEnd > nextHitOn)
        nextHitOn = slotEnd;
    if (nextHitOff > nextHitOn)
        nextHitOff -= swingSamples;

    const bool cutByDelay = delaySamples > 0.0 && std::ceil (nextHitOn) >= slotEnd;
    if (cutByDelay || hit == currentShape - 1)
    {
        if (cutByDelay)
            stepAdvancePending = true;
        nextHitOn = nextStepStart = stepJump();
        if (nextHitOff > nextHitOn)
            nextHitOff = nextHitOn;
    }

    offPending = true;
}

void StepEngine::steppingBoundary() noexcept
{
    if (stepAdvancedEarly)
    {
        // The step already moved on; only its time slot ends here.
        stepAdvancedEarly = false;
        stepEnd += samplesPerStep;
        return;
    }

    if (currentShape != 0)
    {
        // No hit sounds past its step's end: it is ended on the step's last sample.
        if (nextHitOff > stepEnd)
            nextHitOff = stepEnd;
        // A tie does not carry a note past the step's end either (its next hit was cut).
        eventOffset = steppingOffsetOf (stepEnd - 1.0);
        hitNoteOff (currentHit, false);
        offPending = false;
        gateOfUpcomingHit();
        nextHitOff = nextHitOn + gateSamples;
    }

    const bool advance = stepAdvancePending || currentHit == currentShape - 1;
    const double boundary = stepEnd;
    stepEnd += samplesPerStep;

    if (advance)
        advanceStep (false, boundary);
}

void StepEngine::advanceStep (bool early, double at) noexcept
{
    stepHasPlayed (step);

    int next = step + 1;
    if (next >= cycleLength || next < 0)
        next = 0;

    setCurrentStep (next);
    currentHit = -1;
    stepAdvancePending = false;
    stepAdvancedEarly = early;

    takeWhatWaitedForTheStepsEnd (at);
    if (firstNonEmptyStep() < 0)
    {
        cycleHasSteps = false;
        timingHalted = true;
    }

    loadStep (step, early);
    findNextStep();
    if (scheduleStale)
        rescheduleAfterAdoption();
}

void StepEngine::takeWhatWaitedForTheStepsEnd (double at) noexcept
{
    // Between two steps no hit sounds, unless the step's last hit is still on: a newly
    // published pattern and a step the editor asked for are taken here, in that order.
    if (offPending)
        return;

    constexpr double nothingPassed = -std::numeric_limits<double>::infinity();
    if (channel.hasNewState())
        adoptNewPattern (nothingPassed, at);
    if (stepRequested)
    {
        takeRequestedStep (nothingPassed);
        // None asked for (or one past the cycle): the run goes on from the cycle's first step.
        if (! juce::isPositiveAndBelow (step, cycleLength))
            setCurrentStep (0);
    }
}

bool StepEngine::rescheduleAfterAdoption() noexcept
{
    scheduleStale = false;
    if (! (stepEnd > 0.0) || currentHit != -1 || offPending || getMode() == shapeHoldMode || firstNonEmptyStep() < 0)
        return false;

    stepAdvancePending = false;
    if (currentShape != 0 && staleSlotStart + delaySamples >= staleFrom)
    {
        // The current step plays from its slot's start, as a run's first step does.
        nextHitOn = staleSlotStart + delaySamples;
        gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
    }
    else
    {
        // Nothing of the current step is due any more: the next non-empty step is, in its
        // own slot, and the current one counts as played out.
        currentHit = currentShape - 1;
        const double slotEnd = stepAdvancedEarly ? stepEnd + samplesPerStep : stepEnd;
        const int distance = nextStepIndex > step ? nextStepIndex - step : nextStepIndex + cycleLength - step;
        nextHitOn = nextStepStart = slotEnd + (distance - 1) * samplesPerStep + nextDelaySamples;
        gateSamples = nextStepSettings->getGate (0) * nextSamplesPerHit / 100.0;
    }
    nextHitOff = nextHitOn + gateSamples;
    return true;
}

//==============================================================================
// Cycling form (SHAPE HOLD and the preview): one step's hits over and over.

bool StepEngine::cyclingEvent (double until, bool preview) noexcept
{
    const int shape = currentShape;
    if (shape <= 0 || samplesPerHit <= 0.0)
        return false;

    const bool startDue = ! (preview && previewFinished) && sampleOf (nextHitOn) < until;
    // As in the stepping form: a hit timed at a slower tempo ends when the next one starts
    // at the latest. Its end taken for the next hit's would meet a tie there and leave the
    // notes on for as long as the keys are held.
    if (offPending && startDue && nextHitOff > nextHitOn && nextHitOn >= 0.0)
        nextHitOff = nextHitOn;
    const bool endDue = offPending && sampleOf (nextHitOff) < until;

    if (endDue && (! startDue || nextHitOff <= nextHitOn))
    {
        eventOffset = offsetOf (nextHitOff);
        const int h = currentHit;
        if (h >= 0)
            hitNoteOff (h);
        offPending = false;

        if (h >= 0 && h < shape - 1)
        {
            gateSamples = currentStepSettings->getGate (h + 1) * samplesPerHit / 100.0;
        }
        else if (h == shape - 1)
        {
            gateSamples = currentStepSettings->getGate (0) * samplesPerHit / 100.0;
            if (preview)
            {
                model.previewRequest.exchange (-1);
                previewFinished = true;
            }
        }

        nextHitOff = nextHitOn + gateSamples;
        return true;
    }

    if (! startDue)
        return false;

    const int h = currentHit;
    const int hit = h + 1 >= shape ? 0 : h + 1;

    if (! preview && nextHitOn < 0.0)
    {
        currentHit = hit;
        if (gateSamples != 0.0)
        {
            nextHitOn = swingAdvance (nextHitOn, hit, shape);
            gateSamples = currentStepSettings->getGate (hit + 1 >= shape ? 0 : hit + 1) * samplesPerHit / 100.0;
            nextHitOff = nextHitOn + gateSamples;
        }
        else
        {
            nextHitOn = 0.0;
        }
        captureStart();
        return true;
    }

    eventOffset = offsetOf (nextHitOn);
    currentHit = hit;
    hitNoteOns (hit);
    nextHitOn = swingAdvance (nextHitOn, hit, shape);
    if (nextHitOn < nextHitOff)
        nextHitOff -= swingSamples;
    if (! preview)
        captureStart();
    offPending = true;
    return true;
}

//==============================================================================
// Note-ons of a hit and the note-off sweep.

void StepEngine::hitNoteOns (int hit) noexcept
{
    const auto& settings = *currentStepSettings;
    if (gateSamples == 0.0 || ! juce::isPositiveAndBelow (hit, StepSettings::maxHits)
        || settings.lengthVec[(size_t) hit] == 0
        || (hit > 0 && settings.tieVec[(size_t) hit - 1] == 1))
        return;

    const float velocity = (float) settings.getVelocity (hit) / 127.0f;
    auto& held = model.heldNotes;

    if (parameters.arp->get() && ! held.isEmpty())
    {
        if (arpIndex >= held.size() || arpIndex < 0)
            arpIndex = 0;
        emitForNote (held[arpIndex++], velocity);
        return;
    }

    for (const auto& note : held)
        emitForNote (note, velocity);
}

void StepEngine::emitForNote (const HeldNote& note, float velocity) noexcept
{
    const int transposed = note.note + parameters.globalTranspose->get();
    if (! juce::isPositiveAndBelow (transposed, 128))
        return;

    const float v = playingState->blendInputVelocity ? ((float) note.velocity / 127.0f + velocity) * 0.5f : velocity;
    const int midiVelocity = juce::jlimit (1, 127, juce::roundToInt (v * 127.0f));
    if (engineOutput.addNoteOn (note.channel, transposed, midiVelocity, eventOffset, noteOffRoomNeeded()))
        made.noteOn (note.channel, transposed, note.note);
}

void StepEngine::hitNoteOff (int hit, bool tieCarries) noexcept
{
    const auto& settings = *currentStepSettings;
    const bool known = juce::isPositiveAndBelow (hit, StepSettings::maxHits);
    if (tieCarries && known && hit < currentShape - 1 && hit < (int) settings.tieVec.size() && settings.tieVec[(size_t) hit] != 0)
        return; // the note goes on into the next hit

    if (gateSamples == 0.0 || ! known || settings.lengthVec[(size_t) hit] == 0)
    {
        // Nothing of this hit sounds as the pattern stands now; a note an earlier pattern
        // started (replaced, or redrawn, while it sounded) ends here all the same.
        endNotesOfHeldKeys();
        return;
    }

    // Every transposition the hit could have had, sparing the notes passing through.
    sweepNoteOffs (true);
}

void StepEngine::sweepNoteOffs (const HeldNoteList& held, bool spareNotesPassingThrough) noexcept
{
    // A key passing through is spared on its own channel only.
    const auto& passing = model.passThroughNotes;
    auto spared = [&] (int channelNumber, int n) { return spareNotesPassingThrough && passing.contains (channelNumber, n); };

    if (held.size() == 1)
    {
        const auto& note = held[0];
        const int low = juce::jmax (0, note.note - 24), high = juce::jmin (127, note.note + 24);
        auto sparedHere = [&] (int n) { return spared (note.channel, n); };
        engineOutput.addNoteOffRange (note.channel, low, high, eventOffset, sparedHere);
        for (int n = low; n <= high; ++n)
            if (! sparedHere (n))
                made.noteOff (note.channel, n);
        return;
    }

    // Held notes close together (or one key held twice) share keys: each key of a
    // channel is ended once per sweep, which keeps a sweep within 128 note-offs a channel.
    std::array<std::uint64_t, 16 * 2> ended {};
    for (const auto& note : held)
    {
        auto* words = ended.data() + (size_t) ((note.channel - 1) & 15) * 2;
        for (int n = juce::jmax (0, note.note - 24), high = juce::jmin (127, note.note + 24); n <= high; ++n)
        {
            auto& word = words[n >> 6];
            const auto bit = std::uint64_t { 1 } << (n & 63);
            if ((word & bit) != 0 || spared (note.channel, n))
                continue;
            word |= bit;
            sendNoteOff (note.channel, n, eventOffset);
        }
    }
}

int StepEngine::noteOffRoomNeeded() const noexcept
{
    // What the sweep that ends the hit can take (see sweepNoteOffs).
    return juce::jmin (model.heldNotes.size() * 49, 16 * 128) * MidiOutput::bytesPerEvent;
}

void StepEngine::captureStart() noexcept
{
    if (capture != nullptr)
        capture->hitStarted (playingState->captureToMidiFile, playingNumerator, playingDenominator,
                             model.currentTempo.load (std::memory_order_relaxed));
}
