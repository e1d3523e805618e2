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
        return numerator <= 4 ? 3 : (numerator <= 8 ? 1 : 0);
    }
}
