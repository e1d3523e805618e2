#pragma once
#include "base/ui/Labels.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class EditorState;

/** The sequence tab's capture button: starts and stops the recording of what the
    sequencer plays, then, once the engine has written the MIDI file, drags that file
    out of the editor. The engine records and writes; the button only switches the
    pattern's capture flag and reads the file's state from the model. */
class MidiCaptureButton : public juce::Component
{
public:
    explicit MidiCaptureButton (EditorState& editorState);
    ~MidiCaptureButton() override;

    /** What the capture row shows. */
    enum class State { idle, capturing, ready };

    /** The state the model is in: ready once the capture file this instance derives
        exists as a plain file, no capture runs and the engine has written the last
        stopped capture (a file found before that is an old one); capturing while the
        pattern asks for a capture; idle otherwise. */
    static State stateOf (const EditorState& editorState);

    /** Reads the state from the model and sets the caption, its colour, the ready flag
        of the editor state, the caption's place and the drawing (the sequence tab calls
        it whenever the capture-written counter or the bypass changes). */
    void refresh();

    /** A click's action outside the ready state: starting deletes the old capture file
        (only the file this instance derives), then the capture flag is flipped and
        published and the capture-written counter moves on. */
    static void toggleCapture (EditorState& editorState);

    /** Starts an external drag of the file (given as a file URI) from the component; calls
        the function when the drag has ended; false when no drag could start. Tests
        replace it. */
    using DragStarter = std::function<bool (const juce::String& fileUri, juce::Component& source, std::function<void()> onEnd)>;
    static DragStarter& dragStarter();

    /** The file URI of a file, as X11 file drags carry it ("file:///..." with escapes). */
    static juce::String fileUriOf (const juce::File& file);

    State getShownState() const noexcept { return shown; }
    const QM::LockedLabel& getCaption() const noexcept { return caption; }

    static constexpr const char* idleCaption = "CAPTURE MIDI";
    static constexpr const char* capturingCaption = "STOP CAPTURING...";
    static constexpr const char* readyCaption = "DRAG & DROP";

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void dragEnded();
    bool bypassed() const;

    EditorState& editorState;
    QM::LockedLabel caption;
    juce::Path readyIconPath, capturingPath;
    State shown = State::idle;
    bool startedDrag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCaptureButton)
};
