#pragma once
#include "base/audio/ParameterWatcher.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** Under the step grid: clears every step while the whole-sequence settings show, else
    the selected step. Its caption says which. */
class ClearButton : public juce::Component
{
public:
    explicit ClearButton (EditorState& editorState);

    static constexpr const char* clearAllText = "CLEAR ALL STEPS";
    static constexpr const char* clearStepText = "CLEAR STEP";

    /** The caption by the sequence-settings flag. */
    void updateText();

    const QM::LockedLabel& getCaption() const noexcept { return caption; }

    /** The caption's and icon's colour: light on the dark panels, dark on amber. */
    static juce::Colour colourFor (int theme);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    EditorState& editorState;
    juce::Path icon;
    QM::LockedLabel caption;
    ValueWatcher<std::atomic<bool>> sequenceTabWatcher;

    JUCE_DECLARE_NON_COPYABLE (ClearButton)
};

/** The top bar's arpeggiator switch for the "Arp" parameter. */
class ARPButton : public juce::Component
{
public:
    explicit ARPButton (EditorState& editorState);

    bool isArpOn() const;

    /** A lit caption while "Arp" is on, else the theme's text colour. */
    void updateCaptionColour();

    const QM::LockedLabel& getCaption() const noexcept { return caption; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    EditorState& editorState;
    QM::LockedLabel caption;
    ValueWatcher<std::atomic<int>> patternReplacedWatcher;
    ParameterWatcher arpWatcher;

    JUCE_DECLARE_NON_COPYABLE (ARPButton)
};

/** The top bar's button that opens and closes the settings page. */
class SettingsButton : public juce::Component
{
public:
    explicit SettingsButton (EditorState& editorState);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    EditorState& editorState;
    ValueWatcher<bool> settingsOpenWatcher;
    juce::Path icon;

    JUCE_DECLARE_NON_COPYABLE (SettingsButton)
};
