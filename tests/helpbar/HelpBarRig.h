/*
 * Builds a processor for tests and gives them short ways to its editor state and model. A step is
 * prepared in the model's working state under the writer lock and then published; takePublished
 * reports whether a new state was waiting. Mouse events are made directly, without moving the real
 * pointer.
 */
#pragma once
#include "editor/helpbar/HelpDisplay.h"
#include "engine/Processor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

/** A real processor with its editor state, as the editor borrows them. */
struct ProcessorRig
{
    ProcessorRig() : processor (false)
    {
        state.mainWindowShown = true;
    }

    SequenceState& pattern() { return *state.pattern; }
    /* The flag is read before acquireLatest takes the state. */
    bool takePublished() { const bool any = model.channel.hasNewState(); model.channel.acquireLatest(); return any; }

    Processor processor;
    /* Both references bind to members of processor, so it must stay declared first. */
    EditorState& state = processor.editorState;
    ProcessorModel& model = processor.model;
};

inline juce::MouseEvent clickAt (juce::Component& target, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, now, { x, y }, now, 1, false);
}

/** Step 0 gets the built-in velocities of this many hits and is selected; published. */
inline void selectStepWithShape (ProcessorModel& model, int hits)
{
    const SequenceStateChannel::ScopedWrite writing (model.channel.getWriterLock());
    auto& step = model.channel.working.steps[0];
    step.shapeValue = hits;
    step.applyShapeDefaults();
    model.channel.working.selectedStep = 0;
    model.channel.publish();
}
