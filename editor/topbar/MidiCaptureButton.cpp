#include "editor/topbar/MidiCaptureButton.h"
#include "editor/tabs/LowerPanelButtons.h"
#include "editor/grid/PatternEdits.h"
#include "editor/shell/ScaledLayout.h"
#include "editor/shell/ThemeColours.h"
#include "base/ui/FontManager.h"
#include "engine/ProcessorModel.h"
#include "model/EditorState.h"

namespace
{
// A sheet with a folded corner and a downward arrow: the file that is ready to go.
const char* const readyIconData = "M 0 0 L 5 0 L 7 2 L 7 9 L 0 9 Z M 5 0 L 5 2 L 7 2 M 3.5 3 L 3.5 7 M 2 5.5 L 3.5 7 L 5 5.5";
// A round record mark in a 512 x 512 box; only its glow is drawn.
const char* const capturingData = "M 0 0 M 512 512 M 256 96 A 160 160 0 1 1 255.9 96 Z";

juce::Colour fillColour (int theme) { return ThemeColours::byThemeOr (theme, 0xff82c4fa, 0xff8288a0, 0xfffdff93); }
juce::Colour outlineColour (int theme) { return ThemeColours::byThemeOr (theme, 0xff024176, 0xff141821, 0xff54240d); }

constexpr const char* helpText = "^1Capture MIDI^2: click to record, click to stop, then drag the MIDI file out.";
}

MidiCaptureButton::DragStarter& MidiCaptureButton::dragStarter()
{
    static DragStarter starter = [] (const juce::String& uri, juce::Component& source, std::function<void()> onEnd)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ uri }, false, &source, std::move (onEnd));
    };
    return starter;
}

juce::String MidiCaptureButton::fileUriOf (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

MidiCaptureButton::MidiCaptureButton (EditorState& state)
    : editorState (state),
      caption (idleCaption, 0.9f, juce::Justification::centred, juce::Colour (0xff024176), getNamedFont ("NimbusSanL-Regu.ttf", 15.0f)),
      readyIconPath (juce::Drawable::parseSVGPath (readyIconData)),
      capturingPath (juce::Drawable::parseSVGPath (capturingData))
{
    setName ("MidiCaptureButton");
    setHelpText (helpText);
    // The longest caption is smaller rather than pressed together, clear of the mark before it.
    caption.setShrinksToFit (true);
    addAndMakeVisible (caption);
}

MidiCaptureButton::~MidiCaptureButton()
{
    // The drag's end can no longer reach this button: the next one may start a drag.
    if (startedDrag)
        editorState.captureDragActive = false;
}

MidiCaptureButton::State MidiCaptureButton::stateOf (const EditorState& state)
{
    const bool capturing = state.pattern->captureToMidiFile;
    const int awaited = state.captureWriteAwaited;
    const bool written = awaited == -1 || state.captureWrittenCounter.load() != awaited;
    if (! capturing && written && MidiRetryButton::existingCaptureFile (state) != juce::File())
        return State::ready;
    return capturing ? State::capturing : State::idle;
}

bool MidiCaptureButton::bypassed() const
{
    return editorState.model->parameters.sequencerBypass.get()->get();
}

void MidiCaptureButton::refresh()
{
    shown = stateOf (editorState);
    const int theme = editorState.theme;
    const auto alpha = (juce::uint8) (bypassed() ? 128 : 255);

    // The write of a stopped capture has arrived once the file shows up.
    if (shown == State::ready)
        editorState.captureWriteAwaited = -1;
    editorState.captureFileReady = shown == State::ready;

    switch (shown)
    {
        case State::ready:
            caption.setTextColour (outlineColour (theme).withAlpha (alpha));
            caption.setText (readyCaption);
            break;
        case State::capturing:
            caption.setTextColour (ThemeColours::byThemeOr (theme, 0xfffeffb8, 0xfffeffb8, 0xff54240d).withAlpha (alpha));
            caption.setText (capturingCaption);
            break;
        case State::idle:
            caption.setTextColour (outlineColour (theme).withAlpha (alpha));
            caption.setText (idleCaption);
            break;
    }
    resized();
    repaint();
}

void MidiCaptureButton::toggleCapture (EditorState& state)
{
    const bool capturing = state.pattern->captureToMidiFile;
    if (! capturing)
    {
        // Only the file this instance writes: a missing file, or one that cannot go, is no error.
        const auto old = MidiRetryButton::existingCaptureFile (state);
        if (old != juce::File())
            old.deleteFile();
        PatternEdits::editAndPublish (state, [] (SequenceState& pattern) { pattern.captureToMidiFile = true; });
        state.captureWrittenCounter.fetch_add (1);
        return;
    }

    // The counter moves before the engine can see the stop, so the engine's move after its
    // write is the one that tells the new file has arrived.
    state.captureWriteAwaited = state.captureWrittenCounter.fetch_add (1) + 1;
    PatternEdits::editAndPublish (state, [] (SequenceState& pattern) { pattern.captureToMidiFile = false; });
}

void MidiCaptureButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled() || editorState.captureFileReady)
        return;
    toggleCapture (editorState);
}

void MidiCaptureButton::mouseDrag (const juce::MouseEvent&)
{
    // A drag runs on asynchronously; the drag events that follow start nothing.
    if (! isEnabled() || ! editorState.captureFileReady || editorState.captureDragActive)
        return;
    const auto file = MidiRetryButton::existingCaptureFile (editorState);
    if (file == juce::File())
        return;

    editorState.captureDragActive = true;
    startedDrag = true;
    juce::Component::SafePointer<MidiCaptureButton> alive (this);
    const bool started = dragStarter() (fileUriOf (file), *this, [alive]
    {
        if (alive != nullptr)
            alive->dragEnded();
    });
    if (! started)
        dragEnded();
}

void MidiCaptureButton::dragEnded()
{
    startedDrag = false;
    editorState.captureDragActive = false;
}

void MidiCaptureButton::resized()
{
    // Ready: up to the retry button over the right end; else from the mark to the end.
    if (shown == State::ready)
        Layout::captureArea.setBoundsScaled (caption, 34, 4, 77, 13);
    else
        Layout::captureArea.setBoundsScaled (caption, 36, 4, 100, 13);
}

void MidiCaptureButton::paint (juce::Graphics& g)
{
    const int theme = editorState.theme;
    if (theme < 1 || theme > 3)
        return;
    const float W = (float) getWidth(), H = (float) getHeight();
    const float e = W / 140.0f, r = 11.0f / 140.0f * W;
    const float alpha = bypassed() ? 128.0f / 255.0f : 1.0f;
    const juce::Rectangle<float> iconBox (20.0f / 140.0f * W, 6.0f / 21.0f * H, 7.0f / 140.0f * W, 9.0f / 21.0f * H);

    if (shown == State::ready)
    {
        g.setColour (fillColour (theme).withAlpha (alpha));
        g.fillRoundedRectangle (1.5f * e, 1.5f * e, W - 3.0f * e, H - 3.0f * e, r);
        const auto outline = outlineColour (theme).withAlpha (alpha);
        g.setColour (outline);
        g.drawRoundedRectangle (e, e, W - 2.0f * e, H - 2.0f * e, r, e);
        if (! readyIconPath.isEmpty())
        {
            const auto fit = readyIconPath.getTransformToScaleToFit (iconBox, true, juce::Justification::centred);
            // A hair line that stays at least one pixel wide on small editors.
            g.strokePath (readyIconPath, juce::PathStrokeType (juce::jmax (1.0f, 0.25f / 140.0f * W)), fit);
        }
        return;
    }

    g.setColour (fillColour (theme).withAlpha (alpha));
    g.fillRoundedRectangle (e, e, W - 2.0f * e, H - 2.0f * e, r);
    const juce::Rectangle<float> markBox (23.0f / 140.0f * W, 6.0f / 21.0f * H, 9.0f / 140.0f * W, 9.0f / 21.0f * H);
    if (shown == State::idle)
    {
        g.setColour (juce::Colour (0xffea2929).withAlpha (alpha));
        g.fillEllipse (markBox);
        return;
    }

    // Capturing: the record mark only as its red glow.
    auto glow = capturingPath;
    glow.applyTransform (glow.getTransformToScaleToFit (markBox, true, juce::Justification::centred));
    juce::DropShadow (juce::Colour (0xffea2929).withAlpha (alpha), juce::jmax (1, (int) (3.0f / 21.0f * H)), {}).drawForPath (g, glow);
}
