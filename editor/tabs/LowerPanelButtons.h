#pragma once
#include "base/audio/ParameterWatcher.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class EditorState;

/** Small icon buttons of the lower panel's tabs and of the sampler page. Each is a
    plain component that acts on a press of any mouse button and reads what it shows
    from the model at every paint. */

/** Switches the sequencer bypass ("SequencerBypass") on and off. */
class BypassButton : public juce::Component
{
public:
    explicit BypassButton (EditorState& editorState);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The colour the icon takes: by theme, dimmed while the bypass is on, its own
        colour while the button is disabled. */
    static juce::Colour iconColour (int theme, bool bypassOn, bool enabled);

private:
    EditorState& editorState;
    ParameterWatcher watcher;
    juce::Path outline, symbol;
};

/** Brings up the sampler page in the lower panel. */
class InternalButton : public juce::Component
{
public:
    explicit InternalButton (EditorState& editorState);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Shows the sampler page and drops the step selection (after the question, when asked). */
    void showSamplerPage();

    /** Shows the question asked when no sound source is chosen; tests replace it. The
        answer function is called with true for OK. */
    static std::function<void (juce::Component* associated, std::function<void (bool)> answer)>& questionPresenter();

private:
    EditorState& editorState;
    juce::Path icon;
};

/** Runs the reset action its owner gives it. */
class ResetButton : public juce::Component
{
public:
    ResetButton (EditorState& editorState, std::function<void()> onClick);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    EditorState& editorState;
    std::function<void()> onClick;
    juce::Path icon;
};

/** Throws the captured MIDI file away so that a new capture can start. Shown and
    active only while the capture file exists. */
class MidiRetryButton : public juce::Component
{
public:
    MidiRetryButton (EditorState& editorState, juce::Path icon);
    explicit MidiRetryButton (EditorState& editorState);
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Only while it is drawn (a capture file exists): otherwise a press goes to the
        capture button beneath. */
    bool hitTest (int x, int y) override;

    /** The capture file this instance writes, when it exists as a file. Only the file
        derived from the editor state's bare capture name counts; nothing else is ever
        deleted. */
    static juce::File existingCaptureFile (const EditorState& editorState);

    static const char* const iconPathData;

private:
    EditorState& editorState;
    juce::Path icon;
};

/** The step tab's page switch: a press (any button) runs the click action its creator
    sets. Made with the editor state and the text "Left" or "Right" it draws that arrow
    at its inner edge, next to the title between the two switches. */
class SettingsSwitch : public juce::Component
{
public:
    SettingsSwitch() = default;
    explicit SettingsSwitch (std::function<void()> action) : onClick (std::move (action)) {}
    SettingsSwitch (EditorState& editorState, const juce::String& text, std::function<void()> action);

    void mouseDown (const juce::MouseEvent&) override
    {
        if (onClick != nullptr)
            onClick();
    }
    void paint (juce::Graphics&) override;
    void resized() override {}

    const juce::String& getText() const noexcept { return text; }

    std::function<void()> onClick;

private:
    EditorState* editorState = nullptr;
    juce::String text;
    juce::Path arrow;
    juce::AffineTransform lastStrokeTransform;
};
