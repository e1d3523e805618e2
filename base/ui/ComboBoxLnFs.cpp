/*
 * Lays out and paints the entries of the sound menu and sets how that menu opens. An entry gets
 * its background first, then its shortened text, then a submenu arrow, and two special entries get
 * an icon on top. Those entries are recognised by their full text, ignoring case, so the text
 * passed in must keep matching MenuLabels. Indents and icon sizes are fractions of the item's
 * width, so the layout scales with the selector.
 */
#include "ComboBoxLnFs.h"
#include "MenuLabels.h"

namespace QM
{
namespace
{
    // k counts 102nds of the width, cut down to whole pixels: width 204 and k 7.5 give 15.
    int q (float width, float k) { return (int) (width * k / 102.0f); }

    juce::String withoutFirstRemovablePart (const juce::String& text)
    {
        // The list's order decides, not the position in the text: only the first part that matches
        // is removed, wherever it occurs and in whatever case.
        for (auto* part : MenuLabels::soundRemovable)
            if (text.containsIgnoreCase (part))
                return text.replace (part, "", true);
        return text;
    }

    // Maps a path's bounds onto a box of the given size at the given corner.
    juce::Path placedIcon (const char* data, float width, float height, float x, float y)
    {
        auto icon = juce::Drawable::parseSVGPath (data);
        const auto bounds = icon.getBounds();
        // A path without width or height would divide by zero below, so it gives an empty path
        // instead.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            return {};
        // The path moves to the origin before scaling, so that the scale cannot shift its corner;
        // the two axes stretch independently.
        icon.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                                 .scaled (width / bounds.getWidth(), height / bounds.getHeight())
                                 .translated (x, y));
        return icon;
    }
}

SoundSelComboBoxLnF::ItemText SoundSelComboBoxLnF::placeSoundItemText (const juce::String& text, juce::Rectangle<int> area,
                                                                      bool hasSubMenu)
{
    const float W = (float) area.getWidth();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto shown = text.equalsIgnoreCase (MenuLabels::soundHeading) ? text : withoutFirstRemovablePart (text);

    auto indented = [&] (float k, juce::Justification justification) -> ItemText
    {
        const int indent = q (W, k);
        return { shown, { x + indent, y, juce::jmax (0, w - indent), h }, justification };
    };
    // The submenu test comes first, so an entry with a submenu stays left-aligned whatever its
    // text.
    if (hasSubMenu)
        return indented (7.5f, juce::Justification::centredLeft);
    // The indent moves the centre to the right: an item 204 wide at x 0 gives a box starting at 29
    // and 175 wide.
    if (text.equalsIgnoreCase (MenuLabels::noSound))
        return indented (14.5f, juce::Justification::centred);
    if (text.equalsIgnoreCase (MenuLabels::internalSampler))
        return indented (13.0f, juce::Justification::centred);
    return { shown, area, juce::Justification::centred };
}

void SoundSelComboBoxLnF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String&, const juce::Drawable*,
                                             const juce::Colour*)
{
    const int t = theme();
    const float W = (float) area.getWidth();

    if (drawPopupItemBackground (g, area, isSeparator, isHighlighted, isTicked, 2))
        return;

    if (text.isNotEmpty())
    {
        auto font = preparePopupItemText (g, text, MenuLabels::soundHeading, isTicked, isHighlighted, isActive);
        g.setFont (font);
        const auto placed = placeSoundItemText (text, area, hasSubMenu);
        g.drawFittedText (placed.shown, placed.box, placed.justification, 1);
    }

    if (hasSubMenu)
        drawSubmenuArrow (g, area, getPopupMenuFont().getHeight());

    if (text.equalsIgnoreCase (MenuLabels::scanPlugins))
    {
        if (t == 1 || t == 3) g.setColour (juce::Colours::white);
        else if (t == 2) g.setColour (juce::Colour (0xffc6d1ff));
        const float side = W * 6.0f / 102.0f;
        g.strokePath (placedIcon (iconC, side, side, W * 7.0f / 102.0f, W * 2.0f / 102.0f),
                      juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (text.equalsIgnoreCase (MenuLabels::internalSampler))
    {
        static const juce::uint32 plain[3] = { 0xffffffff, 0xffc6d1ff, 0xffffffff };
        static const juce::uint32 ticked[3] = { 0xff2c5474, 0xff252831, 0xff683d28 };
        // The range test also keeps t - 1 inside the two tables; another theme draws in the colour
        // already set.
        if (t >= 1 && t <= 3)
            g.setColour (juce::Colour (isTicked ? ticked[t - 1] : plain[t - 1]));
        const float side = W * 7.5f / 102.0f;
        auto icon = placedIcon (iconD, side, side, W * 7.0f / 102.0f, W * 1.0f / 102.0f);
        if (! icon.isEmpty())
        {
            icon.setUsingNonZeroWinding (true);
            g.fillPath (icon);
        }
    }
}

juce::PopupMenu::Options SoundSelComboBoxLnF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    auto* parent = box.getParentComponent();
    // The menu hangs from the parent so that it takes the whole selector's width; a box without a
    // parent serves as its own target.
    auto& target = parent != nullptr ? *parent : static_cast<juce::Component&> (box);
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (target.getWidth())
        .withMaximumNumColumns (5)
        .withStandardItemHeight ((int) ((float) target.getHeight() * 0.8f));
}
}
