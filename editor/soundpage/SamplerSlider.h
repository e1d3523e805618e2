#pragma once
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;
class SamplerEngine;

/** A rotary knob of the sampler page: a ring, a rotating pointer, a hover bar and a
    value box with the value written under the ring. Its role (one of the four role
    names) decides the engine value it starts from, how its value reads and where the
    value sits. The page passes its changes to the engine; the knob never does. */
class SamplerSlider : public juce::Slider
{
public:
    static constexpr const char* gainRole = "gain";
    static constexpr const char* transposeRole = "transpose";
    static constexpr const char* attackRole = "attack";
    static constexpr const char* decayRole = "decay";

    SamplerSlider (const juce::String& roleName, SamplerEngine& engine, double minimum, double maximum, double interval,
                   double defaultValue, EditorState& editorState);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    juce::String getTextFromValue (double value) override;

    void applyLabelColour();
    void readEngineValue();

    /** Shows a value of the engine. Only the musician's own moves are passed on: a value
        that the knob's step rounds is never written back. */
    void showValue (double value);

    /** The pointer's angle in radians for a position 0..100 in the range. */
    static double pointerAngle (double proportion) noexcept { return 0.7 + 4.85 * proportion / 100.0; }

    /** The colours by theme 1..3 (nothing for another theme). */
    static std::optional<juce::Colour> ringColour (int theme);
    static std::optional<juce::Colour> valueBoxColour (int theme, bool dragging);
    static std::optional<juce::Colour> labelColour (int theme, bool dragging);

    double getPointerProportion() const noexcept { return pointerProportion; }
    const juce::String& getRoleName() const noexcept { return roleName; }
    QM::LockedLabel& getValueLabel() noexcept { return valueLabel; }
    bool isDragging() const noexcept { return dragging; }

private:
    EditorState& editorState;
    SamplerEngine& engine;
    QM::LockedLabel valueLabel;
    juce::String roleName;
    bool dragging = false;
    bool mouseOver = false;
    double minimum, maximum, interval, defaultValue;
    double pointerProportion = 0.0;
    juce::Path pointerOutline, hoverBarOutline;

    JUCE_DECLARE_NON_COPYABLE (SamplerSlider)
};
