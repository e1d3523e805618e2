#pragma once
#include "base/audio/ParameterWatcher.h"
#include "base/events/ValueWatcher.h"
#include "base/ui/Labels.h"
#include "model/EditorState.h"
#include <juce_gui_basics/juce_gui_basics.h>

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
