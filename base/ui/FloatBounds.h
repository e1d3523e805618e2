#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** Places a component so that it is drawn exactly into a fractional rectangle of its parent:
    integer bounds that contain the rectangle, plus a transform that maps them onto it.
    An empty rectangle (a parent not laid out yet) gives empty bounds and the identity transform. */
void setFloatBounds (juce::Component& component, juce::Rectangle<float> area);
