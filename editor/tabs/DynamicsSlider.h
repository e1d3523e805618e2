#pragma once
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** The sequence tab's dynamics slider: moving it by d raises every accented hit's
    velocity by d and lowers every other hit's by d, over all steps (each hit keeps the
    side it was given, so moving back restores it). The pattern's "dynamics" keeps the
    amount applied, so the next move applies only the difference. One drag, or a run of
    changes, is one undo entry, taken when it has settled. */
class DynamicsSlider : public juce::Slider, private juce::Timer
{
public:
    explicit DynamicsSlider (EditorState& editorState);
    ~DynamicsSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;
    juce::String getTextFromValue (double value) override;

    /** Shows the pattern's stored amount without applying it. */
    void showStoredValue();

    /** Recolours the value label by theme, dimmed while the slider is disabled. */
    void updateLabelColour();

    /** The text shown for a value: a prefix marks positive values. */
    static juce::String formatValue (double value);
    static constexpr const char* positivePrefix = "+";

    const QM::LockedLabel& getValueLabel() const noexcept { return valueLabel; }
    float getThumbPosition() const noexcept { return thumbPosition; }

    /** Ends the gesture at once (as the timer would), for tests. */
    void finishGestureNow() { timerCallback(); }

private:
    void timerCallback() override;

    EditorState& editorState;
    QM::LockedLabel valueLabel;
    float thumbPosition = 66.5f;
};
