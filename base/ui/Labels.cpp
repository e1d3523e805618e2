/*
 * Draws one-line texts whose font follows the component's size, and builds links on top of them.
 * resized() works out fontHeight and fitFont() derives the font from it; a new text or shrink
 * setting fits again, which changes nothing until the first layout has given a height. The link
 * classes change only the colour and what a press does, and leave the painting to LockedLabel.
 */
#include "Labels.h"

namespace QM
{
LockedLabel::LockedLabel (const juce::String& t, float s, juce::Justification j, juce::Colour c, const juce::Font& f)
    : text (t), justification (j), colour (c), font (f), scale (s)
{
    setName (t);
    setInterceptsMouseClicks (false, false);
}

void LockedLabel::setText (const juce::String& newText)
{
    text = newText;
    fitFont();
    repaint();
}

void LockedLabel::setShrinksToFit (bool shouldShrink)
{
    shrinksToFit = shouldShrink;
    fitFont();
    repaint();
}

void LockedLabel::setTextColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void LockedLabel::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, getLocalBounds(), justification, 1, 1.0f);
}

void LockedLabel::resized()
{
    fontHeight = (float) getHeight() * scale;
    fitFont();
}

void LockedLabel::fitFont()
{
    if (fontHeight <= 0.0f)
        return;
    auto height = isPaintingUnclipped() ? fontHeight : juce::jmin (fontHeight, (float) getHeight());
    // Starts from the full height each time, so a label shrunk for a long text grows back for a
    // shorter one.
    font = font.withHeight (height);
    const auto width = font.getStringWidthFloat (text);
    const auto room = (float) getWidth();
    // Width is taken as proportional to height: at height 20, a text 200 wide in a room of 100
    // gives 20 * 100 / 200 * 0.99 = 9.9, the last 1 % being slack.
    if (shrinksToFit && width > room && width > 0.0f)
        font = font.withHeight (height * room / width * 0.99f);
}

HyperlinkLabel::HyperlinkLabel (const juce::String& t, const juce::String& urlText, float s, juce::Justification j,
                                const juce::Font& f, juce::Colour c, juce::Colour hover)
    : LockedLabel (t, s, j, c, f), normalColour (c), hoverColour (hover), url (urlText)
{
    // Undoes the base constructor's setting; without it the hover and press handlers would not be
    // called.
    setInterceptsMouseClicks (true, false);
}

void HyperlinkLabel::mouseEnter (const juce::MouseEvent&)
{
    colour = hoverColour;
    repaint();
}

void HyperlinkLabel::mouseExit (const juce::MouseEvent&)
{
    colour = normalColour;
    repaint();
}

void HyperlinkLabel::mouseDown (const juce::MouseEvent&)
{
    url.launchInDefaultBrowser();
}

LambdaLinkLabel::LambdaLinkLabel (const juce::String& t, std::function<void()> callback, float s, juce::Justification j,
                                  const juce::Font& f, juce::Colour c, juce::Colour hover)
    : HyperlinkLabel (t, {}, s, j, f, c, hover), onClick (std::move (callback))
{
}

// Does not call the base handler, so the empty URL given to HyperlinkLabel is never launched.
void LambdaLinkLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick != nullptr)
        onClick();
}
}
