/*
 * Draws the menus, alert boxes and title bars of the program's windows and supplies their colours
 * and fonts. The constructor fills the colour tables once; the alert box and title bar read
 * colours back through findColour or the scheme, while menu entries use fixed ones. The font
 * overrides all end in windowFont, whereas the title bar scales its font with its height. A menu's
 * width is settled in getIdealPopupMenuItemSize before drawPopupMenuItem fits the text into the
 * area it is given.
 */
#include "DocumentWindowLnF.h"
#include "FontManager.h"
#include "AlertBoxDrawing.h"

namespace QM
{
DocumentWindowLnF::DocumentWindowLnF()
{
    // The scheme is changed in place, which does not recompute the colours the base class has
    // already derived from it; the setColour calls below therefore set the component colours one
    // by one.
    auto& scheme = getCurrentColourScheme();
    const juce::Colour nearBlack (0xff10171f);
    scheme.setUIColour (ColourScheme::widgetBackground, nearBlack);
    scheme.setUIColour (ColourScheme::defaultFill, nearBlack);
    scheme.setUIColour (ColourScheme::menuText, nearBlack);

    const juce::Colour ink (0xff323232);
    setColour (juce::ResizableWindow::backgroundColourId, nearBlack);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    setColour (juce::ComboBox::textColourId, ink);
    setColour (juce::ComboBox::outlineColourId, ink);
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xfffba742));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff2b5372));
    setColour (juce::PopupMenu::textColourId, ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xfffba742).withSaturation (0.6f));
    setColour (juce::PopupMenu::highlightedTextColourId, ink);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    setColour (juce::ListBox::outlineColourId, ink);
    setColour (juce::ListBox::textColourId, ink);
    setColour (juce::ToggleButton::tickDisabledColourId, ink);
    setColour (juce::ToggleButton::tickColourId, ink);
    setColour (juce::ToggleButton::textColourId, ink);
    setColour (juce::Label::textColourId, nearBlack);
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3a5570));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3a5570));
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::DocumentWindow::textColourId, juce::Colours::white);
}

juce::Font DocumentWindowLnF::windowFont() { return getNamedFont ("Roboto-Regular.ttf", 13.0f); }

juce::Font DocumentWindowLnF::getTextButtonFont (juce::TextButton&, int) { return windowFont(); }
juce::Font DocumentWindowLnF::getAlertWindowTitleFont() { return windowFont(); }
juce::Font DocumentWindowLnF::getAlertWindowMessageFont() { return windowFont(); }
juce::Font DocumentWindowLnF::getAlertWindowFont() { return windowFont(); }
juce::Font DocumentWindowLnF::getPopupMenuFont() { return windowFont(); }

void DocumentWindowLnF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>&, juce::TextLayout& layout)
{
    const auto box = window.getLocalBounds();
    g.fillAll (window.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (window.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (box.toFloat(), 1.0f);
    // The text area handed in is not used; the helper gets the window's whole bounds, after the
    // fill and frame so that they cannot cover its drawing.
    AlertBoxDrawing::drawIconAndText (g, window, layout, box, getAlertWindowButtonHeight(), getNamedFont ("Roboto-Bold.ttf", 20.0f));
}
juce::Font DocumentWindowLnF::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return windowFont(); }
juce::Font DocumentWindowLnF::getComboBoxFont (juce::ComboBox&) { return windowFont(); }
juce::Font DocumentWindowLnF::getLabelFont (juce::Label&) { return windowFont(); }
juce::Font DocumentWindowLnF::getSliderPopupFont (juce::Slider&) { return windowFont(); }
juce::Font DocumentWindowLnF::getTabButtonFont (juce::TabBarButton&, float) { return windowFont(); }
juce::Font DocumentWindowLnF::getSidePanelTitleFont (juce::SidePanel&) { return windowFont(); }

int DocumentWindowLnF::limitMenuItemWidth (const juce::Font& font, int idealWidth)
{
    // At height 13 the limit is 312, so an ideal width of 500 becomes 312 and one of 200 stays. A
    // font without height sets no limit.
    const float height = font.getHeight();
    return height > 0.0f ? juce::jmin (idealWidth, juce::roundToInt (height * maxMenuItemEms)) : idealWidth;
}

void DocumentWindowLnF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (! isSeparator)
        idealWidth = limitMenuItemWidth (getPopupMenuFont(), idealWidth);
}

void DocumentWindowLnF::drawSubmenuArrow (juce::Graphics& g, juce::Rectangle<int> area, float fontHeight)
{
    // With font height 13, s is 5.85; in an item 200 wide at x 0 the arrow starts at 187.2 and its
    // tip reaches about 190.7.
    const float s = fontHeight * 0.45f;
    const int x = area.getX(), w = area.getWidth();
    const float ax = (float) (x + w - juce::jmin (w, (int) s)) * 0.96f;
    const float cy = (float) (area.getY() + area.getHeight() / 2);
    juce::Path arrow;
    arrow.startNewSubPath (ax, cy - s * 0.5f);
    arrow.lineTo (ax + s * 0.6f, cy);
    arrow.lineTo (ax, cy + s * 0.5f);
    g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DocumentWindowLnF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                           const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const int w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x4c323232));
        g.drawLine (0.0f, (float) h * 0.5f, (float) w, (float) h * 0.5f, 1.0f);
        return;
    }

    // Highlight wins over the tick for the ground, but the tick still decides the text colour
    // below, so a ticked entry under the mouse has dark text on orange.
    if (isHighlighted)
    {
        g.setColour (juce::Colour (0xfffbb764));
        g.fillRect (area.reduced (2));
    }
    else if (isTicked)
    {
        // The current entry's dark text needs a light ground of its own.
        g.setColour (juce::Colour (0xfffdff93));
        g.fillRect (area.reduced (2));
    }

    if (text.isNotEmpty())
    {
        const auto font = getPopupMenuFont();
        g.setFont (font);
        g.setColour (isTicked ? juce::Colour (0xff10171f) : isActive ? juce::Colours::white : juce::Colour (0xb2ffffff));
        // The margin is a twentieth of the width, at most 5, and 3 more come off the right: 200
        // wide gives a box from 5 that is 187 wide. Very narrow items end at width 0 rather than
        // below it.
        const int m = juce::jmin (w / 20, 5);
        const int n = juce::jmax (0, w - 2 * m);
        g.drawFittedText (text, { area.getX() + m, area.getY(), n - juce::jmin (n, 3), h }, juce::Justification::centredLeft, 1);
    }

    if (hasSubMenu)
        drawSubmenuArrow (g, area, getPopupMenuFont().getHeight());
}

void DocumentWindowLnF::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                    bool drawTitleTextOnLeft)
{
    if (w * h == 0)
        return;

    g.setColour (getCurrentColourScheme().getUIColour (ColourScheme::widgetBackground));
    g.fillAll();

    const auto font = getNamedFont ("Roboto-Regular.ttf", (float) h * 0.65f);
    g.setFont (font);
    int textW = (int) std::ceil (font.getStringWidthFloat (window.getName()));
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->getHeight() > 0)
    {
        // The icon is as high as the font and keeps its proportions, plus 4 pixels of gap: at font
        // height 19.5 a 64 by 32 icon gets 38 + 4 = 42. The height test above guards the division.
        iconH = (int) font.getHeight();
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // Icon and text are placed as one block no wider than the title space; the icon's share is
    // taken off again once it is drawn.
    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Centring uses the whole bar's width, not the title space; the test below then pulls back a
    // title that runs past the space's end. With w 400, a space from 10 to 310 and a block 250
    // wide, 75 becomes 60.
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && iconH > 0)
    {
        // Only the icon fades in an inactive window; setColour below replaces this opacity for the
        // text.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // The constructor gives this look a title colour, so the scheme's default applies only once
    // that has been removed and the window has none of its own.
    const bool hasTextColour = window.isColourSpecified (juce::DocumentWindow::textColourId)
                               || isColourSpecified (juce::DocumentWindow::textColourId);
    g.setColour (hasTextColour ? window.findColour (juce::DocumentWindow::textColourId)
                               : getCurrentColourScheme().getUIColour (ColourScheme::defaultText));
    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}
}
