/*
 * Lays out and paints the inside of an alert box. drawIconAndText asks the window for its icon
 * type, which decides both whether a shape is painted in iconArea's square and how far textArea
 * moves the text to the right. Nothing is kept between calls, so the layout depends only on the
 * arguments.
 */
#include "AlertBoxDrawing.h"

namespace QM::AlertBoxDrawing
{
juce::Rectangle<float> iconArea (juce::Rectangle<int> box)
{
    // The side stays at 48 (80 - 32) until the box is lower than 80: a height of 60 gives 28, and
    // 32 or less gives an empty square.
    const int side = juce::jmin (iconColumnWidth - 32, juce::jmax (0, box.getHeight() - 32));
    return juce::Rectangle<int> (box.getX() + 16, box.getY() + 18, side, side).toFloat();
}

juce::Rectangle<float> textArea (juce::Rectangle<int> box, bool hasIcon, int buttonHeight)
{
    const int left = hasIcon ? iconColumnWidth : 0;
    return juce::Rectangle<int> (box.getX() + left, box.getY() + 29, juce::jmax (0, box.getWidth() - left),
                                 juce::jmax (0, box.getHeight() - buttonHeight - 20)).toFloat();
}

void drawIconAndText (juce::Graphics& g, juce::AlertWindow& window, juce::TextLayout& layout, juce::Rectangle<int> box,
                      int buttonHeight, const juce::Font& iconFont)
{
    const auto type = window.getAlertType();
    const bool hasIcon = type != juce::MessageBoxIconType::NoIcon;
    if (hasIcon)
    {
        const auto area = iconArea (box);
        juce::Path icon;
        juce::Colour colour;
        juce::String character;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            // Rounded before the glyph is added, so the character keeps its own corners.
            icon = icon.createPathWithRoundedCorners (area.getWidth() / 10.0f);
            colour = juce::Colour (0x66ff2a00);
            character = "!";
        }
        else
        {
            icon.addEllipse (area);
            colour = juce::Colour (0x4000b0b9);
            character = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }

        // The character is cut out of the shape.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (iconFont.withHeight (area.getHeight() * 0.8f), character, area.getX(), area.getY() + area.getHeight() * 0.1f,
                              area.getWidth(), area.getHeight() * 0.85f, juce::Justification::centred, 1);
        glyphs.createPath (icon);
        // createPath appended the glyph outlines to the shape; with even-odd filling, the area
        // inside both counts as outside and stays unpainted.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);
    }

    g.setColour (window.findColour (juce::AlertWindow::textColourId));
    layout.draw (g, textArea (box, hasIcon, buttonHeight));
}
}
