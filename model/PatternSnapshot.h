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
};
