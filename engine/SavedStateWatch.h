#pragma once
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "base/audio/ProjectChangeReporter.h"
#include "base/events/Subscription.h"
#include <functional>
#include <optional>

/** Tells the host that the musician changed what the project keeps of this instance
    beyond its parameters, so that it marks the project changed and asks to save it.

    Hosts learn of a parameter move by the parameter itself; everything else the editor
    changes (the steps, lengths, tempo, key range, presets, the sampler) they cannot see.
    Rather than every control reporting its own edit, this compares what would be saved
    (without the parameters, which the host sees anyway, and without what only shows the
    instance differently: the page, the selection, the settings page, hover hints) with
    how it last looked, on every tick of the shared timer while something polls (an open
    editor), and once more as the editor goes. A difference is an edit: the host is told
    and the new look kept. Looking around changes nothing compared here, and a restore
    takes its look as the new starting point, so neither is reported. What playing
    redraws (the shape of a step marked random) is no edit and is left out too.

    A host needs to hear of a run of changes (a knob's drag) only now and then: while one
    goes on it is told at most every `reportIntervalMs`, and of the run's last change at
    once when the editor goes. */
class SavedStateWatch
{
public:
    /** What the edition keeps beyond the pattern (the instrument's sound). */
    struct SoundLook
    {
        juce::String presetName, presetFile;
        bool presetModified = false;
        juce::String sample;
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f, gainDb = 0.0f;
        int transpose = 0;
        bool operator== (const SoundLook&) const = default;
    };

    /** The compared part of the saved state. */
    struct Look
    {
        SequenceState pattern;
        juce::String patternPresetName, patternPresetFile;
        bool patternPresetModified = false;
        std::optional<SoundLook> sound;
        bool operator== (const Look&) const = default;
    };

    using SoundLooker = std::function<SoundLook()>;

    SavedStateWatch (ZB::Audio::ProjectChangeReporter& reporter, ProcessorModel& model);

    /** The instrument's sound, compared with the pattern (message thread). */
    void setSoundLooker (SoundLooker looker);

    /** Held by a restore from start to end, on whichever thread the host restores: the
        watch does not look meanwhile (not even from a tick the restore lets run on its own
        thread), and the restored state becomes its starting point. */
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (SavedStateWatch& w) : watch (w), held (w.restoreLock) { watch.restoring = true; }
        ~ScopedRestore() { watch.restored(); watch.restoring = false; }

    private:
        SavedStateWatch& watch;
        const juce::ScopedLock held;
        JUCE_DECLARE_NON_COPYABLE (ScopedRestore)
    };

    /** Message thread: compares, and tells the host when the look changed. Skips the look
        while a restore or another writer of the pattern is busy (the next tick looks).
        `atOnce` tells a change that waits without waiting for the interval. */
    void check (bool atOnce = false);

    static constexpr double reportIntervalMs = 500.0;

    /** The saved part of a pattern: the fields its saved form and the editor state's
        keep, without the page, the selection, the settings page's preferences and what
        playing redraws. */
    static SequenceState savedPartOf (const SequenceState& pattern);

private:
    /** The look now; nothing when the pattern's writer lock is taken elsewhere. */
    std::optional<Look> lookNow();
    /** Under the restore lock, once the restored state is in place. */
    void restored();

    ZB::Audio::ProjectChangeReporter& reporter;
    ProcessorModel& model;
    SoundLooker soundLooker;
    juce::CriticalSection restoreLock;
    // Message thread, and a restore under restoreLock: the look last reported or restored.
    std::optional<Look> lastLook;
    bool lookAgain = true;
    bool restoring = false;
    bool reportWaits = false;
    double lastReportMs = -reportIntervalMs;

    // Last: ticks only while something else keeps the shared timer running.
    ZB::Events::Subscription tick { ZB::Events::Subscription::RidesAlong {}, [this] { check(); } };

    JUCE_DECLARE_NON_COPYABLE (SavedStateWatch)
};
