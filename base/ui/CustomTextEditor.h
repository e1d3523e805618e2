#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace QM
{
// A one-line editor: Return commits the typed text, Escape shows the last committed one again.
class CustomTextEditor : public juce::TextEditor
{
public:
    CustomTextEditor (float scale, const juce::Font& font, std::function<void()> onTextChange, std::function<void()> onReturn);

    /** Shows a value from the model and remembers it as the committed text. */
    void setKeptText (const juce::String& text);
    const juce::String& getKeptText() const noexcept { return keptText; }

    void focusLost (FocusChangeType) override;
    void resized() override;

private:
    float scale;
    juce::String keptText;
    std::function<void()> onReturn;
};
}
