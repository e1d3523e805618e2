/*
 * Gives the editor tests a real processor with shortcuts into its state, a listener that records
 * what a parameter reports, and a made-up mouse press. A test builds the rig first and then an
 * editor from one of its contexts; the editor borrows from the processor, so the rig has to
 * outlive it.
 */
#pragma once
#include "editor/shell/EditorContext.h"
#include "engine/Processor.h"
#include "model/EditorState.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

/** A processor (as the standalone program would build it, no host needed) and the
    context an editor borrows from it. */
struct EditorRig
{
    /* Has to stay the first member: the references below are bound to parts of it, and members are
       initialised in the order of declaration. */
    Processor processor { false };
    EditorState& state = processor.editorState;
    ProcessorModel& model = processor.model;
    SequenceState& pattern = processor.model.channel.working;

    EditorContext context() { return EditorContext::forProcessor (processor); }

    EditorContext midiEffectContext()
    {
        auto c = context();
        c.hostManager = nullptr;
        c.sampler = nullptr;
        c.edition = &EditorEdition::midiEffect();
        return c;
    }

    juce::AudioProcessorParameter& bypass() { return *model.parameters.sequencerBypass.get(); }
};

/** Counts the gestures and value changes a parameter reports. */
struct ParameterSpy : juce::AudioProcessorParameter::Listener
{
    /* Listens from construction to destruction, so the parameter has to outlive the spy. */
    explicit ParameterSpy (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterSpy() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int begins = 0, ends = 0;
};

/* A single click without a drag at (1, 1), with c as both the event's and the original component.
   It is handed directly to mouseDown. */
inline juce::MouseEvent pressOn (juce::Component& c, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, { 1.0f, 1.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(),
                             { 1.0f, 1.0f }, juce::Time::getCurrentTime(), 1, false);
}
