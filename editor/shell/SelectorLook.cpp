/*
 * Paints a drop-down selector from separate layers, the frame and body in one call and the text in
 * another, with helpers for paths and the font. Colours are looked up on the combo box by the ids
 * of PluginLnF, so nothing here holds a colour of its own.
 */
#include "editor/shell/SelectorLook.h"
#include "base/ui/FontManager.h"
#include "base/ui/PluginLnF.h"
#include "base/ui/PathStretch.h"

namespace SelectorLook
{
    void paintFrameAndBody (juce::Graphics& g, juce::ComboBox& box, float u, float fillInset)
    {
        const auto bounds = box.getLocalBounds().toFloat();
        // Sizes stop at zero, so an inset of more than half a small box gives an empty rectangle,
        // not a negative one.
        auto inset = [&] (float by) {
            return juce::Rectangle<float> (bounds.getX() + by, bounds.getY() + by,
                                           juce::jmax (0.0f, bounds.getWidth() - 2.0f * by),
                                           juce::jmax (0.0f, bounds.getHeight() - 2.0f * by));
        };

        g.setColour (box.findColour (QM::PluginLnF::selectorOutlineColourId));
        // The stroke is centred on its outline, so this inset keeps it between 0.5 u and 1.5 u
        // from the edge, inside the bounds.
        g.drawRoundedRectangle (inset (u), 6.0f * u, u);

        g.setColour (box.findColour (box.isPopupActive() ? QM::PluginLnF::selectorHighlightColourId
                                                         : QM::PluginLnF::selectorFillColourId));
        g.fillRoundedRectangle (inset (fillInset * u), 5.0f * u);
    }

    void paintText (juce::Graphics& g, juce::ComboBox& box, float fontHeight, juce::Rectangle<int> area)
    {
        if (fontHeight <= 0.0f)
            return;
        g.setColour (box.findColour (QM::PluginLnF::selectorTextColourId));
        g.setFont (regularFont (fontHeight));
        g.drawFittedText (box.getText(), area.isEmpty() ? box.getLocalBounds() : area, juce::Justification::centred, 1, 0.75f);
    }

    juce::Path pathFromText (const char* text)
    {
        juce::Path path;
        path.restoreFromString (text);
        return path;
    }

    void fillPathInto (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area)
    {
        const auto box = path.getBounds();
        // A path without width or height, such as a straight line, has no extent to stretch and
        // draws nothing.
        if (box.isEmpty() || area.isEmpty())
            return;
        g.fillPath (path, QM::stretchOnto (box, area));
    }

    juce::Font regularFont (float height)
    {
        return getNamedFont ("NimbusSanL-Regu.ttf", height);
    }
}
