// The part of the editor's look that draws popup menus and combo boxes.
#include "PluginLnF.h"
#include "MenuLabels.h"
#include <cmath>

namespace QM
{
namespace
{
    // Scales a length meant for an item 112 units wide to the real width and cuts off the
    // fraction: k = 7.5 gives 15 in an item 224 wide, k = 1.5 gives 1 in one 100 wide.
    int u (float width, float k) { return (int) (width * k / 112.0f); }

    template <size_t N>
    bool equalsAnyIgnoringCase (const juce::String& text, const char* const (&labels)[N])
    {
        for (auto* label : labels)
            if (text.equalsIgnoreCase (label))
                return true;
        return false;
    }

    // In the default rounding mode a tie goes to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    int roundHalfEven (float value) { return (int) std::nearbyint (value); }
}

// Icons of the menus: an arrow into a tray, a circular refresh arrow, a magnifier and a waveform.
const char* const PluginLnF::iconA = "M 12 2 L 12 15 M 7 10 L 12 15 L 17 10 M 3 16 L 3 21 L 21 21 L 21 16";
const char* const PluginLnF::iconB = "M 20 8 A 9 9 0 1 0 21 14 M 20 2 L 20 8 L 14 8";
// The arc stops at 9.99 instead of 10 because an SVG arc that ends exactly where it starts is left
// out; Z closes the gap.
const char* const PluginLnF::iconC = "M 10 2 A 8 8 0 1 1 9.99 2 Z M 16 16 L 23 23";
const char* const PluginLnF::iconD = "M 0 10 L 3 10 L 5 3 L 8 18 L 11 6 L 13 14 L 15 9 L 17 11 L 20 10 L 24 10 L 24 12 "
                                     "L 19 12 L 17 14 L 15 12 L 13 19 L 10 9 L 8 24 L 5 8 L 4 12 L 0 12 Z";

bool PluginLnF::itemTextColour (int theme, bool isTicked, bool isHighlighted, bool isActive, juce::Colour& colour)
{
    // One row per theme, 1 to 3; the columns are ticked, highlighted, active and inactive, in the
    // order the column choice below counts them.
    static const juce::uint32 table[3][4] = {
        { 0xff2b5372, 0xff2a5070, 0xffffffff, 0x80ffffff },
        { 0xff252831, 0xff313745, 0xffc6d1ff, 0x80ffffff },
        { 0xff2b5372, 0xff623116, 0xffffffff, 0x80ffffff },
    };
    // The caller's colour is left untouched here, so it must look at the result before using it.
    if (theme < 1 || theme > 3)
        return false;
    // The first state that holds wins, so an item both ticked and highlighted gets the ticked
    // colour. In theme 2 a highlighted, unticked item reads row 1, column 1: 0xff313745.
    const int column = isTicked ? 0 : isHighlighted ? 1 : isActive ? 2 : 3;
    colour = juce::Colour (table[theme - 1][column]);
    return true;
}

PluginLnF::ItemText PluginLnF::placeItemText (const juce::String& text, juce::Rectangle<int> area)
{
    const float W = (float) area.getWidth();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const bool startsWithSmallDigit = text.isNotEmpty() && text[0] >= '0' && text[0] <= '5';
    // A bracket anywhere is enough; without one, the text needs a hyphen and a first character
    // from 0 to 5. "2-4" is therefore set to the left, while "8-4" stays centred.
    if ((startsWithSmallDigit && text.containsChar ('-')) || text.containsChar ('('))
    {
        const int open = text.indexOfChar ('(');
        // Only hyphens from the first bracket on become slashes: "1-2 (3-4)" is shown as "1-2
        // (3/4)". Callers that compare item texts must use the original, not this one.
        const auto shown = open < 0 ? text : text.substring (0, open) + text.substring (open).replace ("-", "/");
        const int indent = u (W, 7.5f);
        return { shown, { x + indent, y, juce::jmax (0, w - indent), h }, juce::Justification::centredLeft };
    }
    if (equalsAnyIgnoringCase (text, MenuLabels::capitals))
        return { text.toUpperCase(), area, juce::Justification::centred };
    if (equalsAnyIgnoringCase (text, MenuLabels::inset))
    {
        const int v = u (W, 1.5f);
        // Takes v off the top and the bottom: in an item 224 wide and 20 high, v is 3 and the box
        // is 14 high. The limits at 0 keep a very low item from getting a negative height.
        return { text, { x, y + v, w, juce::jmax (0, juce::jmax (0, h - v) - v) }, juce::Justification::centred };
    }
    return { text, area, juce::Justification::centred };
}

void PluginLnF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                   bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                   const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const int t = theme();
    const float W = (float) area.getWidth();

    // The background goes first so that text and icon lie on top of the fills; a separator ends
    // here, with its text and submenu flag ignored.
    if (drawPopupItemBackground (g, area, isSeparator, isHighlighted, isTicked, u (W, 1.0f)))
        return;

    if (text.isNotEmpty())
    {
        auto font = preparePopupItemText (g, text, MenuLabels::heading, isTicked, isHighlighted, isActive);

        // These entries take their height from the item's width instead of fontHeight: 18 in an
        // item 224 wide.
        if (equalsAnyIgnoringCase (text, MenuLabels::large))
            font = font.withHeight (W * 9.0f / 112.0f);
        g.setFont (font);

        const auto placed = placeItemText (text, area);
        g.drawFittedText (placed.shown, placed.box, placed.justification, 1);
    }

    if (hasSubMenu)
        drawSubmenuArrow (g, area, getPopupMenuFont().getHeight());

    // Compared with the original text, case included. "Save" is drawn as "SAVE" with its icon,
    // while "save" would get the capitals but no icon.
    const bool save = text == MenuLabels::saveIcon, refresh = text == MenuLabels::refreshIcon;
    if (save || refresh)
    {
        // An inactive item, or a theme outside 1 to 3, sets nothing here, so the icon is stroked
        // in the colour g already has.
        if (isActive && (t == 1 || t == 3)) g.setColour (juce::Colours::white);
        else if (isActive && t == 2) g.setColour (juce::Colour (0xffc6d1ff));

        auto icon = juce::Drawable::parseSVGPath (refresh ? iconB : iconA);
        const auto bounds = icon.getBounds();
        // Both sides are divisors in the scaling below.
        if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        {
            const float side = W * 6.0f / 112.0f;
            // Moves the icon to the origin, scales each axis by itself to a square, then shifts
            // it: in an item 224 wide, 12 by 12 at (18, 4). The shift counts from the drawing
            // origin, not from area's corner. The stroke comes after the transform, so its
            // thickness of 2 is not scaled.
            icon.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                     .scaled (side / bounds.getWidth(), side / bounds.getHeight())
                                     .translated (W * 9.0f / 112.0f, W * 2.0f / 112.0f));
            g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}

void PluginLnF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                           int& idealWidth, int& idealHeight)
{
    // Only the height is set for a separator, half the standard one: 25 gives 12. idealWidth keeps
    // the value the caller put in.
    if (isSeparator)
    {
        idealHeight = standardMenuItemHeight > 0 ? roundHalfEven ((float) standardMenuItemHeight * 0.5f) : 10;
        return;
    }
    const auto font = getPopupMenuFont();
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : roundHalfEven (font.getHeight() * 1.3f);
    // The padding beside the text grows with the item's height, which is why the height is settled
    // first. With no standard height, a font of 20 gives 26 high and 36 of padding, so a text
    // 100.2 wide asks for 101 + 36 = 137 before the limit is applied.
    idealWidth = limitMenuItemWidth (font, (int) std::ceil (font.getStringWidthFloat (text)) + roundHalfEven ((float) idealHeight * 1.4f));
}

void PluginLnF::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY, int buttonW, int buttonH,
                              juce::ComboBox& box)
{
    // positionComboBoxText() is empty in this look, so the box's label is not placed there and the
    // chosen text is painted here.
    g.setColour (juce::Colours::white);
    g.setFont (getComboBoxFont (box));
    g.drawText (box.getText(), juce::Rectangle<float> ((float) buttonX, (float) buttonY, (float) (buttonW - buttonX), (float) buttonH),
                juce::Justification::centred, true);
}

juce::PopupMenu::Options PluginLnF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // The width and item height come from the box, so the menu follows the editor's size: a box 30
    // high gives items of 26, the fraction being cut off.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight ((int) ((float) box.getHeight() * 0.89f));
}

bool PluginLnF::drawPopupItemBackground (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isHighlighted, bool isTicked, int fillInset) const
{
    const int t = theme();

    if (isSeparator)
    {
        if (t == 1) g.setColour (juce::Colour (0x4c323232));
        else if (t == 2) g.setColour (juce::Colour (0x80464e67));
        else if (t == 3) g.setColour (juce::Colour (0xffad704e));
        const auto y = (float) area.getHeight() * 0.5f;
        g.drawLine (0.0f, y, (float) area.getWidth(), y, 1.0f);
        return true;
    }

    // The inset grows with the item's width; in a wide menu it must not eat the item's
    // height, or the current entry becomes a thin stripe with its text on the background.
    const auto fillArea = area.reduced (juce::jmin (fillInset, area.getHeight() / 8));
    if (isHighlighted)
    {
        g.setColour (t == 3 ? juce::Colour (0xffb29e64) : juce::Colour (0x80fdff93));
        g.fillRect (fillArea);
    }
    // Drawn after the highlight and opaque, so it covers it; itemTextColour() gives ticked the
    // same precedence, and the two orders must stay in step to keep the text readable.
    if (isTicked)
    {
        g.setColour (juce::Colour (0xfffdff93));
        g.fillRect (fillArea);
    }
    return false;
}

juce::Font PluginLnF::preparePopupItemText (juce::Graphics& g, const juce::String& text, const juce::String& heading,
                                            bool isTicked, bool isHighlighted, bool isActive)
{
    const int t = theme();
    // The heading is settled before the item's state is looked at, so ticking, highlighting or
    // disabling it does not change its text colour.
    if (text.equalsIgnoreCase (heading))
    {
        if (t == 1 || t == 3) g.setColour (juce::Colours::white);
        else if (t == 2) g.setColour (juce::Colour (0xffc6d1ff));
        return getBoldFont();
    }

    juce::Colour colour;
    // With no theme colour, the text is drawn in whatever colour g already has.
    if (itemTextColour (t, isTicked, isHighlighted, isActive, colour))
        g.setColour (colour);
    return getPopupMenuFont();
}
}
