/*
 * Gives a component integer bounds around a fractional rectangle and a transform that shrinks them
 * onto it.
 */
#include "FloatBounds.h"

void setFloatBounds (juce::Component& component, juce::Rectangle<float> area)
{
    component.setTransform ({});
    const auto container = area.getSmallestIntegerContainer();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || container.isEmpty())
    {
        // Nothing of it can be seen; a scale of 0 / 0 would only poison later layouts.
        component.setBounds (container.withSize (0, 0));
        return;
    }

    component.setBounds (container);
    const float sx = area.getWidth() / (float) container.getWidth();
    const float sy = area.getHeight() / (float) container.getHeight();
    // Scaling also moves the corner, and the offset makes up for it: an area from 10.25, 20.5
    // wide, gets bounds 10 to 31, and scale 20.5 / 21 with offset about 0.49 brings the right edge
    // to 30.75.
    component.setTransform (juce::AffineTransform (sx, 0.0f, area.getX() - (float) container.getX() * sx,
                                                   0.0f, sy, area.getY() - (float) container.getY() * sy));
}
