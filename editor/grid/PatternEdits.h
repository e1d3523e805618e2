#pragma once
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

/** Small steps every top-bar control takes when it changes the working pattern. */
namespace PatternEdits
{
    /** Runs the edit on the working pattern under the writer lock, then publishes it. */
    template <typename Edit>
    void editAndPublish (EditorState& state, Edit&& edit)
    {
        auto& channel = state.model->channel;
        const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
        edit (*state.pattern);
        channel.publish();
    }

    /** Marks the pattern preset as changed since it was loaded or saved. */
    inline void markPatternModified (EditorState& state)
    {
        state.model->patternPreset.setModified (true);
    }

    /** How a step edit reaches the engine and the undo history. By default it is
        published at once and recorded as one undo entry at once. `publish` false leaves
        the edit in the working pattern for a later publish (an edit that waits until the
        play position has moved away from it); `snapshot` false is for edits whose entry
        another request brings (a whole-page rebuild takes one). An edit made by a gesture
        names the control (`gesture`): its entry is taken when that control says the
        gesture has settled. */
    struct EditFlags
    {
        bool publish = true;
        bool snapshot = true;
        const void* gesture = nullptr;
    };

    /** Flags for one edit of a gesture by this control: published at once, recorded when
        the gesture settles. */
    inline EditFlags gestureEdit (const void* control) { return { true, false, control }; }

    /** Before an edit changes the pattern: a gesture's earlier edits are recorded unless
        they belong to the same gesture, and so is every other edit still waiting. */
    inline void beforeEdit (EditorState& state, const EditFlags& flags)
    {
        if (flags.gesture != nullptr)
            state.beginGestureEdit (flags.gesture);
        else
            state.recordPendingEdits();
    }

    /** The one way to change the content of steps (shape, velocities, lengths, gates,
        ties, delay, random flag). Whatever waits for an undo entry is recorded first.
        Under the writer lock it runs the edit, then brings every touched step back to
        the pattern's rules (accent threshold and accents from its velocities, the
        tie-or-rest marker) before the engine sees it, and publishes. Afterwards the
        pattern preset is marked modified, the first touched step is marked as the
        edited one and the edit is recorded as set by the flags.
        Indices outside the step list are ignored. */
    template <typename Edit>
    void editSteps (EditorState& state, std::initializer_list<int> touchedSteps, Edit&& edit, EditFlags flags = {})
    {
        beforeEdit (state, flags);
        {
            auto& channel = state.model->channel;
            const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
            auto& pattern = *state.pattern;
            edit (pattern);

            for (const int index : touchedSteps)
            {
                if (! juce::isPositiveAndBelow (index, (int) pattern.steps.size()))
                    continue;

                auto& step = pattern.steps[(size_t) index];
                step.updateAccentThreshold();
                step.updateAccents();
                step.updateHasTiesOrRests();
            }

            if (flags.publish)
                channel.publish();
        }

        markPatternModified (state);

        if (touchedSteps.size() > 0)
            state.markStepEdited (*touchedSteps.begin());

        if (flags.snapshot && flags.gesture == nullptr)
            state.recordEdit();
    }

    /** editSteps for one step; the edit receives that step. */
    template <typename Edit>
    void editStep (EditorState& state, int index, Edit&& edit, EditFlags flags = {})
    {
        editSteps (state, { index }, [&] (SequenceState& pattern)
        {
            if (juce::isPositiveAndBelow (index, (int) pattern.steps.size()))
                edit (pattern.steps[(size_t) index]);
        }, flags);
    }

    /** Drops the step selection and shows the whole-sequence settings; false when no
        step was selected (then nothing changes). Nothing is published. */
    inline bool dropStepSelection (EditorState& state)
    {
        auto& channel = state.model->channel;
        const SequenceStateChannel::ScopedWrite writing (channel.getWriterLock());
        if (state.pattern->selectedStep == -1)
            return false;

        state.pattern->selectedStep = -1;
        state.model->sequenceTabShown.exchange (true);
        return true;
    }

    /** The largest bar index (bars - 1) the bar selector offers for this numerator, so that
        one cycle never holds more steps than a pattern has. */
    inline int maxBarIndexFor (int numerator) noexcept
    {
        return SequenceState::maxBarIndexFor (numerator);
    }
}
