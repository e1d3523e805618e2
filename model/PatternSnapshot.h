#pragma once
#include "SequenceState.h"
#include <optional>

/** Which pattern preset a pattern belonged to when an undo entry was taken (its name, file
    and category), and how that preset stood then. Undo and redo across a preset load bring it
    back with the pattern, so that the name shown and the file SAVE writes belong to the steps. */
struct PresetMark
{
    juce::String name, file, category;
    /** The pattern differed from the file (or, without a file, from the pattern the preset
        was loaded or started with). A save clears it in the entries that hold what it wrote. */
    bool modified = false;
    bool readOnly = false;
    /** The file's change stamp then (0 without a file): a file written since no longer holds
        that pattern. */
    juce::int64 fileTime = 0;

    bool isSamePreset (const PresetMark& other) const { return name == other.name && file == other.file; }
};

/** The "Mode" an action chose (INIT PRESET resets it) and the one in use right before it. */
struct ModeChoice
{
    int before = 0, chosen = 0;
};

/** One entry of the editor's undo history: everything a pattern preset load or INIT PRESET
    sets (the parameters its file holds, the pattern, the header's category with the rest of
    the preset it belonged to, and a Mode the action chose). The dynamics amount travels
    with the steps, whose velocities carry it. */
struct PatternSnapshot
{
    SequenceState::StepList steps;
    int globalGate = 0;
    int globalSwing = 0;
    int transpose = 0;
    int velocity = 0;
    int timeSigIdx = 0;
    int noOfBarsIdx = 0;
    int dynamics = 0;
    bool arp = false;
    int tempoMultiplier = 0;
    juce::String randomiserType;
    PresetMark preset;
    /** Only in the entry of an action that chose the Mode: undo across this entry sets
        `before` back, redo sets `chosen` again. No other entry holds the Mode, which the
        mode switch and the host's transport set by themselves, so that no other undo
        undoes their choice. */
    std::optional<ModeChoice> modeChoice;

    /** The same pattern of the same preset; how the preset stood (modified, its file's time)
        is not compared: an edit taken back leaves the pattern as it was. */
    bool operator== (const PatternSnapshot& other) const
    {
        return steps == other.steps && globalGate == other.globalGate && globalSwing == other.globalSwing
            && transpose == other.transpose && velocity == other.velocity && timeSigIdx == other.timeSigIdx
            && noOfBarsIdx == other.noOfBarsIdx && dynamics == other.dynamics && arp == other.arp
            && tempoMultiplier == other.tempoMultiplier && randomiserType == other.randomiserType
            && preset.isSamePreset (other.preset) && preset.category == other.preset.category;
    }

    /** Whether `now`, the state after this entry was brought back, is what the preset's file
        holds: the entry held it, the file has not been written since, and nothing differs
        from the entry. */
    bool showsItsFile (const PatternSnapshot& now) const
    {
        return ! preset.modified && preset.fileTime == now.preset.fileTime && *this == now;
    }

    /** Equal apart from what playing changes by itself: the hit count a step marked
        random in both drew when it played (and the values that follow from the count).
        That draw is not the musician's edit, so it alone makes no undo entry. */
    bool sameEditsAs (const PatternSnapshot& other) const
    {
        auto drawnAsOther = *this;
        for (size_t i = 0; i < steps.size(); ++i)
        {
            auto& step = drawnAsOther.steps[i];
            const auto& theirs = other.steps[i];
            if (! (step.isRandom && theirs.isRandom))
                continue;

            step.shapeValue = theirs.shapeValue;
            step.accentThreshold = theirs.accentThreshold;
            step.accents = theirs.accents;
            step.hasTiesOrRests = theirs.hasTiesOrRests;
        }
        return drawnAsOther == other;
    }
};
