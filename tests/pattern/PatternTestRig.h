#pragma once
#include "model/EditorState.h"

/** A plain stand-in for the processor's model: the time signature, held notes and
    the playing step as fields. */
struct FakePatternContext : PatternContext
{
    int numerator = 4, denominator = 4, currentStep = -1;
    bool notesHeld = false;
    int sequenceSettingsShown = 0, stepSettingsShown = 0, patternMarkedModified = 0;

    int getTimeSigNumerator() const override { return numerator; }
    int getTimeSigDenominator() const override { return denominator; }
    void setTimeSigNumerator (int n) override { numerator = n; }
    bool areNotesHeld() const override { return notesHeld; }
    int getCurrentStep() const override { return currentStep; }
    void showSequenceSettings() override { ++sequenceSettingsShown; }
    void showStepSettings() override { ++stepSettingsShown; }
    void markPatternModified() override { ++patternMarkedModified; }
};

/** An editor state with the pattern channel, parameters and context it works on. */
struct EditorStateRig
{
    explicit EditorStateRig (bool standalone = false)
        : channel (SequenceState (standalone)), state (nullptr, channel, parameters, context, standalone)
    {
    }

    SequenceStateChannel channel;
    Parameters parameters;
    FakePatternContext context;
    EditorState state;
};
