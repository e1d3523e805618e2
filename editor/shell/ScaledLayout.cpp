/*
 * Turns rectangles given in a container's design units into real bounds, dividing by the design
 * size and multiplying by the parent's current size. Nothing is remembered between calls, so
 * children have to be placed again whenever the parent's size changes.
 */
#include "editor/shell/ScaledLayout.h"
#include "base/ui/FloatBounds.h"

juce::Rectangle<float> ReferenceSize::scaled (juce::Rectangle<float> area, float parentWidth, float parentHeight) const
{
    return { area.getX() / width * parentWidth, area.getY() / height * parentHeight,
             area.getWidth() / width * parentWidth, area.getHeight() / height * parentHeight };
}

void ReferenceSize::setBoundsScaled (juce::Component* child, float x, float y, float w, float h) const
{
    const float fx = x / width, fy = y / height, fw = w / width, fh = h / height;
    if (child == nullptr)
        return;
    auto* parent = child->getParentComponent();
    if (parent == nullptr)
        return;
    // The tests are negated so that a NaN size is refused as well.
    if (! (fw > 0.0f) || ! (fh > 0.0f))
        return;
    const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
    setFloatBounds (*child, { fx * pw, fy * ph, fw * pw, fh * ph });
}

void Layout::placeTabTitles (juce::Component& leftTitle, juce::Component& rightTitle)
{
    // Each title fills its half of the header, the left one a little clear of the bypass button.
    settingsTab.setBoundsScaled (leftTitle, 29.0f, 15, tabHeaderSplit - 29.5f, 12);
    settingsTab.setBoundsScaled (rightTitle, tabHeaderSplit + 1.0f, 15, 48, 12);
}
