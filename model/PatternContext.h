#pragma once
#include "PatternSnapshot.h"

/** What the editor state and the randomisers need of the processor's model beside
    the pattern itself: the time signature in use, whether notes are held, which step
    plays, and the two flags an undo or redo sets there. The processor's model provides it; tests use a plain one. */
class PatternContext
{
public:
    virtual ~PatternContext() = default;

    virtual int getTimeSigNumerator() const = 0;
    virtual int getTimeSigDenominator() const = 0;
    virtual void setTimeSigNumerator (int numerator) = 0;
    /** Both halves of the time signature in use. */
    virtual void setTimeSignature (int numerator, int /*denominator*/) { setTimeSigNumerator (numerator); }
    virtual bool areNotesHeld() const = 0;
    /** -1 while no step plays. */
    virtual int getCurrentStep() const = 0;
    /** The lower panel goes back to the whole-sequence settings (the step selection was dropped). */
    virtual void showSequenceSettings() = 0;
    /** The lower panel shows the selected step (a run ended on it). */
    virtual void showStepSettings() = 0;
    /** The pattern preset now differs from its file. */
    virtual void markPatternModified() = 0;
    /** The pattern preset's name, file, category and flags now; an undo entry keeps them. */
    virtual PresetMark getPresetMark() const { return {}; }
    /** Undo or redo has brought back a pattern that belonged to `mark`: the preset becomes
        that one again (name, file, read-only flag, category). */
    virtual void restorePresetMark (const PresetMark&) {}
    /** After undo or redo: whether the pattern shown differs from the preset's file. */
    virtual void setPatternModified (bool modified) { if (modified) markPatternModified(); }
};
