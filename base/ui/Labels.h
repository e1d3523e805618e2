#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace QM
{
// A fixed text that ignores the mouse; its font height follows its own height.
class LockedLabel : public juce::Component
{
public:
    LockedLabel (const juce::String& text, float scale, juce::Justification justification,
                 juce::Colour colour, const juce::Font& font);

    void setText (const juce::String& newText);
    void setTextColour (juce::Colour newColour);

    const juce::String& getText() const noexcept { return text; }
    juce::Colour getTextColour() const noexcept { return colour; }
    const juce::Font& getFont() const noexcept { return font; }
    float getFontHeight() const noexcept { return fontHeight; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::String text;
    juce::Justification justification;
    juce::Colour colour;
    juce::Font font;
    float scale;
    float fontHeight = -1.0f;
};

// A label that opens a URL in the browser when pressed, and lights up under the mouse.
class HyperlinkLabel : public LockedLabel
{
public:
    HyperlinkLabel (const juce::String& text, const juce::String& urlText, float scale, juce::Justification justification,
                    const juce::Font& font, juce::Colour colour, juce::Colour hoverColour);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    juce::Colour normalColour, hoverColour;
    juce::URL url;
};

// A link that runs a function instead of opening a URL.
class LambdaLinkLabel : public HyperlinkLabel
{
public:
    LambdaLinkLabel (const juce::String& text, std::function<void()> onClick, float scale, juce::Justification justification,
                     const juce::Font& font, juce::Colour colour, juce::Colour hoverColour);

    void mouseDown (const juce::MouseEvent&) override;

private:
    std::function<void()> onClick;
};
}
