#pragma once
#include "SequenceState.h"

/** One entry of the editor's undo history: the steps and the few pattern values
    and parameters that undo and redo bring back. The dynamics amount travels with the
    steps, whose velocities carry it. */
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

    bool operator== (const PatternSnapshot&) const = default;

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
