/*
 * Keeps the last committed text beside the one being typed: Return stores the new text before
 * calling the owner, Escape puts the stored one back, and the font follows the editor's height.
 */
#include "CustomTextEditor.h"

namespace QM
{
CustomTextEditor::CustomTextEditor (float s, const juce::Font& font, std::function<void()> textChanged, std::function<void()> returned)
    : juce::TextEditor (juce::String()), scale (s), onReturn (std::move (returned))
{
    setMultiLine (false);
    setPopupMenuEnabled (false);
    setSelectAllWhenFocused (true);
    setFont (font);
    onTextChange = std::move (textChanged);
    onReturnKey = [this]
    {
        keptText = getText();
        if (onReturn != nullptr)
            onReturn();
    };
    onEscapeKey = [this] { setText (keptText, true); };
}

void CustomTextEditor::setKeptText (const juce::String& text)
{
    keptText = text;
    setText (text, true);
}

void CustomTextEditor::focusLost (FocusChangeType cause)
{
    // Scrolls a long text back to its beginning once editing ends.
    setCaretPosition (0);
    juce::TextEditor::focusLost (cause);
}

void CustomTextEditor::resized()
{
    const auto font = getFont().withHeight ((float) getHeight() * scale);
    setFont (font);
    // setFont only affects text inserted later, so the text already there is restyled here.
    applyFontToAllText (font);
    juce::TextEditor::resized();
}
}
