#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a message box that is shown inside the editor centred in it and at the editor's
    scale. The box is laid out once, for the editor's width when it opened; every later
    resize of the editor scales it by the same factor (never larger than the editor), so
    that it keeps its proportions to everything around it and answers clicks where it is
    drawn. The placement lives as long as the box and the editor both do. */
namespace MessagePlacement
{
    void followEditor (juce::Component& box, juce::Component& editor);

    /** The transform that shows a box of this size, laid out for an editor of width
        layoutWidth, centred in an editor of this size. */
    juce::AffineTransform placeIn (juce::Point<int> boxSize, int layoutWidth, juce::Rectangle<int> editor);
}
