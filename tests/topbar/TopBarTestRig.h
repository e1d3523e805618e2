#pragma once
#include "engine/Processor.h"
#include "base/ui/PluginLnF.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace TopBarTest
{
    /** A real processor, its editor state, and a look for the controls' colours. */
    struct Rig
    {
        Processor processor;
        EditorState& state = processor.editorState;
        ProcessorModel& model = processor.model;
        SequenceState& pattern = *processor.editorState.pattern;
        QM::PluginLnF look { &processor.editorState.theme };

        Rig()
        {
            look.applyTheme();
            drainPublished();
        }

        /** Takes every published copy so that the next check sees only new publishes. */
        void drainPublished()
        {
            while (model.channel.hasNewState())
                model.channel.acquireLatest();
        }

        /** The copy the audio thread would take now, or null when nothing new was published. */
        const SequenceState* takePublished()
        {
            return model.channel.hasNewState() ? model.channel.acquireLatest() : nullptr;
        }
    };

    /** A mouse event on the component at a local position, as the framework delivers it. */
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &component, &component, now, position, now, 1, dragged);
    }

    /** Lets posted calls (a combo box's change notice, a button's triggered click) run. */
    inline void settle() { TestHelpers::runMessageLoop (40); }

    /** Counts the host change gestures of one parameter. */
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { if (starting) ++gestures; }
        juce::AudioProcessorParameter& parameter;
        int gestures = 0, changes = 0;
    };
}
