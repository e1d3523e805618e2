#pragma once
#include "PatternRandom.h"
#include "SequenceState.h"

/** The shape randomisers: they change step shapes, copy or empty whole steps, and
    never draw velocities, lengths, gates or ties. They edit the pattern they are
    given and publish nothing; the caller holds the pattern's writer lock. */
namespace Randomisers
{
    /** The time signature and playing state the randomisers work in. */
    struct Situation
    {
        int numerator = 4;
        int denominator = 4;
        bool notesHeld = false;
        int currentStep = -1;
    };

    /** Lays the pattern (normally a preset just loaded) onto the time signature
        numerator/denominator with a random bar count: each bar starts with copies of
        the matching source bar's steps; beats past them get random shapes. */
    void randomiseSequence (SequenceState& pattern, PatternRandom& random, int numerator, int denominator);

    /** Redraws some non-empty steps: always the last beat of each bar, sometimes the
        middle and the others. With notes held the playing step gets savedStep back. */
    void randomiseSteps (SequenceState& pattern, PatternRandom& random, const Situation& situation,
                         const StepSettings& savedStep);

    /** A whole new pattern of random shapes as repeated two-bar phrases. Copies the
        playing step into savedStep first and, with notes held, keeps it in place. */
    void generateSequence (SequenceState& pattern, PatternRandom& random, const Situation& situation,
                           StepSettings& savedStep);

    /** Gives a step marked random a shape other than its current one (its accents and
        rest marker follow). Returns false
        (changing nothing) for another index or a step not marked random. Allocates
        nothing: the audio thread calls it. */
    bool randomiseStepShape (SequenceState& pattern, PatternRandom& random, int denominator, int index) noexcept;

    /** The number of steps the pattern plays in a time signature of numerator beats. */
    int activeSteps (const SequenceState& pattern, int numerator) noexcept;
}
