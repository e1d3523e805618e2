#pragma once
#include "editor/pages/SettingsWindow.h"
#include "base/audio/ParameterWatcher.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Buttons.h"
#include "base/ui/CustomTextEditor.h"
#include "base/ui/SwitchRect.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The settings page's on/off switch for one bool preference: a click writes the
    preference, publishes the pattern (some preferences live there) and saves the
    preferences file; the knob slides to its side in 50 ms. */
class AnimatedToggleButton : public juce::Button
{
public:
    AnimatedToggleButton (EditorState& editorState, bool* target);
    ~AnimatedToggleButton() override;

    /** Where the knob rests for a switch of this size and state. */
    static juce::Rectangle<int> knobEndPosition (int width, int height, bool on);

    const juce::Component& getKnob() const noexcept { return knob; }
    static constexpr int slideMilliseconds = 50;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void resized() override;

private:
    EditorState& editorState;
    bool* target;
    SwitchRect knob;
    juce::ComponentAnimator animator;
};

/** A round choice button that stands for one value of an int setting; the settings
    page attaches its click action and radio group. */
class RadioButton : public juce::Button
{
public:
    RadioButton (int value, int* target);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const int value;
    int* const target;
};

/** What both steppers share: a value field between a decrease and an increase zone. */
class StepperBase : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
    void resized() override;

    QM::CustomTextEditor& getField() noexcept { return field; }
    juce::Component& getDecreaseZone() noexcept { return decreaseZone; }
    juce::Component& getIncreaseZone() noexcept { return increaseZone; }

    /** The text's whole number as stream extraction reads it (leading spaces skipped,
        stopped at the first character that cannot continue it; 0 when none; a number
        too large for an int reads as the int's limit); empty when a character lies
        outside the accepted set. */
    static std::optional<int> readNumber (const juce::String& text, const juce::String& acceptedCharacters);

    /** Parses the typed text and applies or restores it (Return, or a click on the page's
        background while the field has the focus). */
    virtual void parseText() = 0;

protected:
    StepperBase (EditorState& editorState, const juce::String& componentName);

    /** Where the field starts in the 50 x 16 design for the value shown, or nothing to
        leave it where it is. */
    virtual std::optional<float> fieldX() const = 0;
    virtual void decrease() = 0;
    virtual void increase() = 0;

    /** Shows a value in the field, gives the focus away and lays out. */
    void showValueText (const juce::String& text);

    EditorState& editorState;
    QM::CustomTextEditor field;
    QM::CallbackSwitch decreaseZone, increaseZone;
    juce::Path increaseSymbol, decreaseSymbol;
};

/** The internal tempo (beats per minute, 1 to 960); read-only while the tempo follows the host. */
class TempoStepper : public StepperBase
{
public:
    explicit TempoStepper (EditorState& editorState);

    void refreshText();
    void updateEditable();
    void parseText() override;

    static constexpr const char* acceptedCharacters = "0123456789 ";

private:
    std::optional<float> fieldX() const override;
    void decrease() override;
    void increase() override;
    void stepTempo (double delta);
    bool followsHost() const;

    ValueWatcher<double> tempoWatcher;
    ValueWatcher<int> sourceWatcher;
};

/** The "GlobalTranspose" parameter (-24 to 24 semitones). */
class TransposeStepper : public StepperBase
{
public:
    explicit TransposeStepper (EditorState& editorState);

    void refreshText();
    void stepTranspose (int delta);
    void parseText() override;

    static constexpr const char* acceptedCharacters = "0123456789 +-";

private:
    std::optional<float> fieldX() const override;
    void decrease() override { stepTranspose (-1); }
    void increase() override { stepTranspose (1); }
    int value() const;

    ParameterWatcher watcher;
};

/** The makers the settings page takes for these widgets. */
SettingsWidgets makeSettingsPageWidgets();
