#pragma once
#include "base/events/ValueWatcher.h"
#include "base/ui/CloseButton.h"
#include "base/ui/Labels.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Makes each child visible and adds it to the parent in argument order, each in front
    of the ones before. */
template <typename... Controls>
void addControlsInOrder (juce::Component& parent, Controls&... controls)
{
    (parent.addAndMakeVisible (controls), ...);
}

/** The settings page's choice buttons, switches and steppers, made by whoever provides
    them. standIns() gives simple working ones. */
struct SettingsWidgets
{
    /** A choice that is on while *target equals value; the page attaches its click action
        and radio group. */
    std::function<std::unique_ptr<juce::Button> (EditorState&, int value, int* target)> makeChoice;

    /** An on/off switch that writes *target, publishes the pattern and saves the
        preferences file when clicked. */
    std::function<std::unique_ptr<juce::Button> (EditorState&, bool* target)> makeSwitch;

    /** The internal-tempo and the transpose steppers. */
    std::function<std::unique_ptr<juce::Component> (EditorState&)> makeTempoStepper;
    std::function<std::unique_ptr<juce::Component> (EditorState&)> makeTransposeStepper;

    /** Commits the text typed into a stepper made above. */
    std::function<void (juce::Component& stepper)> commitStepperText;

    static SettingsWidgets standIns();
};

/** The settings page in the main panel's middle band: tempo, transposition and help in the
    first column, playing behaviour in the second, the colour theme in the third, and a
    close button. Built anew each time it opens, so it shows the model of that moment. */
class SettingsWindow : public juce::Component
{
public:
    SettingsWindow (EditorState& editorState, const SettingsWidgets& widgets = SettingsWidgets::standIns());
    ~SettingsWindow() override;

    static constexpr int numChildren = 32;

    /** Child n (1 to 32) of the page's table. */
    juce::Component& getChild (int number) const { return *children[(size_t) number - 1]; }
    juce::Button& getChoice (int number) const;
    CloseButton& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void buildChildren (const SettingsWidgets& widgets);
    void attachActions();
    void applyThemeColours();
    void commitFocusedStepper (int number);

    EditorState& editorState;
    std::function<void (juce::Component&)> commitStepperText;
    std::array<std::unique_ptr<juce::Component>, numChildren> children;
    CloseButton closeButton;
    ValueWatcher<bool> followPlayingStepWatcher;
    bool standalone;

    JUCE_DECLARE_NON_COPYABLE (SettingsWindow)
};
