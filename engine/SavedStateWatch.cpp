#include "SavedStateWatch.h"

SavedStateWatch::SavedStateWatch (ZB::Audio::ProjectChangeReporter& r, ProcessorModel& m)
    : reporter (r), model (m)
{
}

void SavedStateWatch::setSoundLooker (SoundLooker looker)
{
    const juce::ScopedLock sl (restoreLock);
    soundLooker = std::move (looker);
    lastLook.reset();
}

SequenceState SavedStateWatch::savedPartOf (const SequenceState& pattern)
{
    SequenceState part;
    part.noOfBarsIdx = pattern.noOfBarsIdx;
    part.timeSigIdx = pattern.timeSigIdx;
    // A pattern without a category shows the first one, "Synth", and the editor's category
    // list stores it as it opens: the same pattern to the musician, no edit.
    part.randomiserType = pattern.randomiserType.isEmpty() ? juce::String ("Synth") : pattern.randomiserType;
    part.globalGate = pattern.globalGate;
    part.globalSwing = pattern.globalSwing;
    part.dynamics = pattern.dynamics;
    part.steps = pattern.steps;
    part.lowKey = pattern.lowKey;
    part.highKey = pattern.highKey;
    part.tempoSource = pattern.tempoSource;
    part.internalTempo = pattern.internalTempo;

    // Playing redraws the shape of a step marked random each time it plays it: the step's
    // being random is the musician's, the shape it has now is not.
    for (auto& step : part.steps)
        if (step.isRandom)
        {
            step.shapeValue = 0;
            step.accentThreshold = 0;
            step.accents = {};
            step.hasTiesOrRests = false;
        }
    return part;
}

std::optional<SavedStateWatch::Look> SavedStateWatch::lookNow()
{
    Look look;
    {
        // Another writer (a host restoring on its own thread) may be changing the pattern.
        const SequenceStateChannel::ScopedTryWrite reading (model.channel.getWriterLock());
        if (! reading.isLocked())
            return std::nullopt;
        look.pattern = savedPartOf (model.channel.working);
    }
    look.patternPresetName = model.patternPreset.getName();
    look.patternPresetFile = model.patternPreset.getCurrentFile();
    look.patternPresetModified = model.patternPreset.isModified();
    if (soundLooker)
        look.sound = soundLooker();
    return look;
}

void SavedStateWatch::restored()
{
    // The restore holds the pattern's writer lock or may wait for it: it is the writer.
    const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
    lastLook = lookNow();
    lookAgain = ! lastLook.has_value();
    reportWaits = false;
}

void SavedStateWatch::check (bool atOnce)
{
    const juce::ScopedTryLock sl (restoreLock);
    if (! sl.isLocked() || restoring)
        return;

    auto now = lookNow();
    if (! now.has_value())
        return;

    // The first look is the starting point: nothing the musician did came before it.
    if (lookAgain || ! lastLook.has_value())
    {
        lastLook = std::move (now);
        lookAgain = false;
        return;
    }

    if (*now != *lastLook)
    {
        lastLook = std::move (now);
        reportWaits = true;
    }

    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    if (reportWaits && (atOnce || nowMs - lastReportMs >= reportIntervalMs))
    {
        reportWaits = false;
        lastReportMs = nowMs;
        reporter.tell();
    }
}
