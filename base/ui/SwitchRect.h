#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The moving knob of the editor's animated on/off switch. The editor's AnimatedToggleButton
// names it as its SwitchRect; it lives here so the base library stays free of the editor.
class SwitchRect : public juce::Component
{
public:
    explicit SwitchRect (const bool* state) : state (state) {}

    /** The knob's rectangle and corner size for a knob of this size. */
    static juce::Rectangle<float> knobArea (float width, float height);

    void paint (juce::Graphics&) override;

private:
    const bool* state;
};
