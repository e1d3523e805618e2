#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace QM
{
// A fixed text that ignores the mouse; its font height follows its own height. The text is
// never squashed: when it would not fit the width, the font gets smaller instead, and a
// label that clips its painting keeps its font within its height, so no letter is cut.
class LockedLabel : public juce::Component
{
public:
    LockedLabel (const juce::String& text, float scale, juce::Justification justification,
                 juce::Colour colour, const juce::Font& font);

    void setText (const juce::String& newText);
    void setTextColour (juce::Colour newColour);

    /** Off: a text too wide keeps its font and ends in an ellipsis (for names of any length). */
    void setShrinksToFit (bool shouldShrink);

    const juce::String& getText() const noexcept { return text; }
    juce::Colour getTextColour() const noexcept { return colour; }
    const juce::Font& getFont() const noexcept { return font; }
    juce::Justification getJustification() const noexcept { return justification; }
    /** The height the label's scale asks for; the font is smaller only when the text
        would not fit the box's width at it. */
    float getFontHeight() const noexcept { return fontHeight; }

    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    void fitFont();

    juce::String text;
    juce::Justification justification;
    juce::Colour colour;
    juce::Font font;
    float scale;
    float fontHeight = -1.0f;
    bool shrinksToFit = true;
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
