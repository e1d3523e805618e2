#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** The drawing the top bar's drop-down selectors share: a framed rounded body that lights
    while the list is open and the current text in the middle. */
namespace SelectorLook
{
    /** u is one pixel at the control's reference width; fillInset is in those units. */
    void paintFrameAndBody (juce::Graphics& g, juce::ComboBox& box, float u, float fillInset);

    /** The selector's current text centred in its bounds on one line, in the colour 100;
        a text wider than `area` (default: the whole bounds) is narrowed a little, then
        shortened. */
    void paintText (juce::Graphics& g, juce::ComboBox& box, float fontHeight, juce::Rectangle<int> area = {});

    /** A path parsed once from the framework's path-text form. */
    juce::Path pathFromText (const char* text);

    /** Fills a path stretched onto a rectangle (proportions not kept). */
    void fillPathInto (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area);

    /** The regular caption font of the editor at this height. */
    juce::Font regularFont (float height);
}
