#pragma once
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"
#include "base/audio/ParamHolder.h"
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
    and the new look kept. Once told, the host has marked its project changed: it is told
    again only after it has asked for the state (its save), so that a knob's drag marks the
    project once instead of on every tick. Looking around changes nothing compared here, and a restore
    takes its look as the new starting point, so neither is reported. What playing
    redraws (the shape of a step marked random) is no edit and is left out too. */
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

    SavedStateWatch (juce::AudioProcessor& owner, ProcessorModel& model);

    /** The instrument's sound, compared with the pattern (message thread). */
    void setSoundLooker (SoundLooker looker);

    /** Held by a restore from start to end (on whichever thread the host restores): the
        watch does not look meanwhile, and the restored state is its new starting point. */
    juce::CriticalSection& getRestoreLock() noexcept { return restoreLock; }

    /** Under the restore lock, once the restored state is in place. */
    void restored();

    /** The host asked for the state (any thread): the next edit is told to it again. */
    void stateSaved() noexcept { hostTold.store (false); }

    /** Message thread: compares, and tells the host when the look changed. Skips the look
        while a restore or another writer of the pattern is busy (the next tick looks). */
    void check();

    /** The saved part of a pattern: the fields its saved form and the editor state's
        keep, without the page, the selection, the settings page's preferences and what
        playing redraws. */
    static SequenceState savedPartOf (const SequenceState& pattern);

    /** How many times the host was told of an edit (tests). */
    int getReportsMade() const noexcept { return reportsMade; }

private:
    /** The look now; nothing when the pattern's writer lock is taken elsewhere. */
    std::optional<Look> lookNow();
    void tellHost();

    juce::AudioProcessor& owner;
    ProcessorModel& model;
    SoundLooker soundLooker;
    juce::CriticalSection restoreLock;
    // Message thread, and a restore under restoreLock: the look last reported or restored.
    std::optional<Look> lastLook;
    bool lookAgain = true;
    std::atomic<bool> hostTold { false };
    int reportsMade = 0;

    // Last: ticks only while something else keeps the shared timer running.
    ZB::Events::Subscription tick { ZB::Events::Subscription::RidesAlong {}, [this] { check(); } };

    JUCE_DECLARE_NON_COPYABLE (SavedStateWatch)
};
