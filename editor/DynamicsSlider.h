#pragma once
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;
class SequenceState;

/** The sequence tab's dynamics slider: moving it by d raises every accented hit's
    velocity by d and lowers every other hit's by d, over all steps. The pattern's
    "dynamics" keeps the amount applied, so the next move applies only the difference. */
class DynamicsSlider : public juce::Slider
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

    /** Shifts every hit below each step's shape value: accented hits by +delta,
        the others by -delta. Velocities are not limited here. */
    static void applyDynamics (SequenceState& pattern, int delta);

    /** The text shown for a value: a prefix marks positive values. */
    static juce::String formatValue (double value);
    static constexpr const char* positivePrefix = "+";

    const QM::LockedLabel& getValueLabel() const noexcept { return valueLabel; }
    float getThumbPosition() const noexcept { return thumbPosition; }

private:
    EditorState& editorState;
    QM::LockedLabel valueLabel;
    float thumbPosition = 66.5f;
};
