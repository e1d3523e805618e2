#pragma once
#include "editor/tabs/DynamicsSlider.h"
#include "editor/shell/EditorContext.h"
#include "editor/tabs/LowerPanelButtons.h"
#include "editor/topbar/MidiCaptureButton.h"
#include "base/audio/ParameterWatcher.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>

class EditorState;

/** One of the sequence tab's sequence-wide sliders: "Gate" and "Swing" edit an int of the
    working pattern, "Velocity" the "GlobalVelocity" parameter. Gate and velocity also
    shift the matching entry of every hit of every step by the change, without limits,
    so that moving a slider and moving it back restores every step exactly (the engine
    and the editors read the entries through the step's clamping getters). A gesture
    asks for one undo step, 700 ms after its last change. The slider keeps no value of
    its own: it reads it from the model. */
class GlobalSlider : public juce::Component, private juce::Timer
{
public:
    GlobalSlider (const juce::String& name, EditorState& editorState, int* target, int minimum, int maximum);
    ~GlobalSlider() override;

    /** The value shown: the parameter for "Velocity", the int it edits otherwise. */
    int getValue() const;

    /** Stores the value (limited to the range), shifts the steps by the change, restarts
        the gesture's timer and updates the label. */
    void setValue (int requested);
    void nudge (int delta) { setValue (getValue() + delta); }

    /** Adds delta to every step's velocities ("Velocity") or gates ("Gate"), through the
        one step-edit path, and publishes. "Swing" changes no step. */
    void shiftSteps (int delta);

    void updateLabel();
    void updateLabelColour();
    void setHelpTextForName();
    void onGlobalVelocityChanged();

    float getPercent() const noexcept { return percent; }
    const QM::LockedLabel& getValueLabel() const noexcept { return valueLabel; }
    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }

    /** The value under x on a track of this width (not yet limited to the range). */
    static int valueAt (float x, float width, int minimum, int maximum);
    /** Whether y lies on the track (the lower 7/23 of the height). */
    static bool isOnTrack (float y, float height);
    /** The label's text for a percentage. */
    static juce::String labelTextFor (float percent);
    static constexpr const char* unitSuffix = "%";

    /** Ends the gesture at once (as the timer would), for tests. */
    void finishGestureNow() { timerCallback(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    bool isVelocity() const noexcept { return name == "Velocity"; }

    EditorState& editorState;
    int* target;
    float percent = 0.0f;
    int minimum, maximum;
    QM::LockedLabel valueLabel;
    bool dragging = false;
    bool changedInGesture = false;
    juce::String name;
    ParameterWatcher velocityWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSlider)
};

/** The lower panel's page for the whole sequence: velocity, gate, swing and dynamics,
    the MIDI capture row, the "SEQUENCER" | "SHAPE" header (a click opens a step's tab),
    the bypass button and, in the instrument, the internal-sound-source button. While
    the sequencer is bypassed every control but those two buttons is disabled and
    drawn at half strength. */
class SequenceSettingsTab : public juce::Component
{
public:
    SequenceSettingsTab (EditorState& editorState, const EditorContext& context);
    ~SequenceSettingsTab() override;

    void refreshState();
    void applyTheme();
    void refreshAll();

    /** Follows the pattern's gate, swing, velocity and dynamics after a change made
        elsewhere (undo, a pattern load), in place: a gesture under way goes on. */
    void showStoredValues();
    void updateCaptureState();

    /** The step a header click opens: the playing step, else the first step with hits;
        -1 when there is none. */
    static int stepToOpen (const EditorState& editorState);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    GlobalSlider& getGateSlider() noexcept { return gateSlider; }
    GlobalSlider& getSwingSlider() noexcept { return swingSlider; }
    GlobalSlider& getVelocitySlider() noexcept { return velocitySlider; }
    DynamicsSlider& getDynamicsSlider() noexcept { return dynamicsSlider; }
    MidiCaptureButton& getCaptureButton() noexcept { return captureButton; }
    MidiRetryButton& getRetryButton() noexcept { return retryButton; }
    BypassButton& getBypassButton() noexcept { return bypassButton; }
    InternalButton* getInternalButton() noexcept { return internalButton.get(); }
    const QM::LockedLabel& getRowTitle (int row) const { return *rowTitles[(size_t) row]; }

private:
    bool bypassed() const;

    EditorState& editorState;
    const EditorEdition& edition;
    QM::LockedLabel sequencerTitle, shapeTitle;
    QM::LockedLabel gateTitle, swingTitle, velocityTitle, dynamicsTitle;
    std::array<QM::LockedLabel*, 4> rowTitles { &gateTitle, &swingTitle, &velocityTitle, &dynamicsTitle };
    GlobalSlider gateSlider, swingSlider, velocitySlider;
    DynamicsSlider dynamicsSlider;
    BypassButton bypassButton;
    std::unique_ptr<InternalButton> internalButton; // the instrument's only
    MidiRetryButton retryButton;
    MidiCaptureButton captureButton;
    std::unique_ptr<ValueWatcher<std::atomic<int>>> captureWatcher;
    std::unique_ptr<ValueWatcher<int>> themeWatcher;
    std::unique_ptr<ParameterWatcher> bypassWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceSettingsTab)
};
