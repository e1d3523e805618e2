/*
 * Draws one history button and turns clicks and request-counter changes into an undo or redo on
 * the editor state. Both kinds of button watch both request counters, and each ignores the one
 * that is not its own. A change of the history counter refreshes the enabled flag, from which
 * paint picks the icon's strength.
 */
#include "editor/helpbar/UndoRedoButton.h"
#include "model/EditorState.h"

namespace
{
    // A curved arrow pointing left; the redo icon is its mirror image.
    constexpr const char* undoIconData =
        "M 9 3 L 3 8 L 9 13 L 9 10 C 14 10 17 11 20 16 C 19 10 16 6 9 6 Z";
    // Each x is 23 minus the undo icon's x, with y unchanged: the tip at 3 8 becomes 20 8.
    constexpr const char* redoIconData =
        "M 14 3 L 20 8 L 14 13 L 14 10 C 9 10 6 11 3 16 C 4 10 7 6 14 6 Z";

    juce::Colour frameColour (int theme)
    {
        switch (theme)
        {
            case 1: return juce::Colour (0x40a5daff);
            case 2: return juce::Colour (0x99464e67);
            case 3: return juce::Colour (0x66ee8b4e);
            default: return juce::Colours::transparentBlack;
        }
    }

    juce::Colour iconColour (int theme, bool strong)
    {
        switch (theme)
        {
            case 1: return juce::Colour (strong ? 0xff66a7dd : 0x8066a7dd);
            case 2: return juce::Colour (strong ? 0xff9ca4c2 : 0x809ca4c2);
            case 3: return juce::Colour (strong ? 0xfffc8d4f : 0x99fc8d4f);
            default: return juce::Colours::transparentBlack;
        }
    }
}

UndoRedoButton::UndoRedoButton (const juce::String& buttonName, EditorState& state)
    : editorState (state),
      name (buttonName),
      isUndo (buttonName == undoName),
      undoRequestWatcher (state.undoRequests, [this] (const auto&) { if (isUndo) perform(); }),
      redoRequestWatcher (state.redoRequests, [this] (const auto&) { if (! isUndo) perform(); }),
      historyWatcher (state.historyCounter, [this] (const auto&) { updateLook(); })
{
    // isUndo is true for undoName alone, so in a release build, where this check is compiled out,
    // another name gives a redo button.
    jassert (buttonName == undoName || buttonName == redoName);
    setName (name);
    setHelpText (isUndo ? "^1Undo^2: takes the pattern one edit back (Ctrl + Z)."
                        : "^1Redo^2: brings back the edit that was undone (Ctrl + Y).");
}

void UndoRedoButton::perform()
{
    if (isUndo)
        editorState.undo();
    else
        editorState.redo();
}

void UndoRedoButton::updateLook()
{
    enabledLook = isUndo ? editorState.canUndo() : editorState.canRedo();
    repaint();
}

void UndoRedoButton::mouseDown (const juce::MouseEvent&)
{
    // Runs whatever enabledLook says: that flag changes only the drawing.
    perform();
}

void UndoRedoButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto e = 0.05f * w;
    const int theme = editorState.theme;

    g.setColour (frameColour (theme));
    g.drawRoundedRectangle (e, e, std::max (w - 2.0f * e, 0.0f), std::max (h - 2.0f * e, 0.0f), 0.25f * w, e);

    icon = juce::Drawable::parseSVGPath (isUndo ? undoIconData : redoIconData);
    iconTransform = icon.getTransformToScaleToFit (0.2665f * w, 0.3f * w, 0.5f * w, 0.4f * w, true);
    g.setColour (iconColour (theme, enabledLook));
    g.fillPath (icon, iconTransform);
}
