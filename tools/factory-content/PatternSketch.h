#pragma once
#include "model/SequenceState.h"

/** A pattern written as text, the way a musician would sketch it: one token per step,
    separated by spaces, "|" between bars for the reader only.

    A token lists the step's hits: "A" an accented hit, "x" a plain hit, "g" a ghost (soft)
    hit, "-" a rest; a "~" after a hit ties it to the next one; "." is an empty step. An
    optional "@n" sets the step's gate in percent. "Axx-" is a step of four hits, the first
    accented, the last a rest; "A~x@90" two hits played as one long note.

    The steps of the sketch fill the pattern from step 0 and are repeated up to sixteen
    steps, so that steps past the pattern's bars hold the same music (they are not played,
    but the dice builds new bars from the first four steps of each group of four). */
struct PatternSketch
{
    /** The velocities of the three kinds of hit. */
    struct Levels
    {
        int accent = 105, plain = 85, ghost = 58;
    };

    juce::String steps;
    int timeSigIdx = 0;
    int bars = 1;
    int gate = 50;       // of every step without its own "@n", and the sequence's gate control
    int swing = 0;
    Levels levels;
    /** Velocities rise from 60 % to the full level over the pattern's played steps. */
    bool crescendo = false;

    /** The pattern this sketch describes; false (and the reason) when the text is not a
        valid sketch or the bars do not fit sixteen steps. */
    bool build (SequenceState& pattern, juce::String& error) const;
};
