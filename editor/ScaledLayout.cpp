/*
 * Converts rectangles given in a fixed reference size to a parent's current size, with each axis
 * scaled on its own.
 */
#include "ScaledLayout.h"
#include "base/ui/FloatBounds.h"

juce::Rectangle<float> ReferenceSize::scaled (juce::Rectangle<float> area, float parentWidth, float parentHeight) const
{
    // With a 200 x 100 reference and a 400 x 300 parent, { 10, 10, 50, 20 } becomes { 20, 30, 100,
    // 60 }.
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
    // The negated test also refuses NaN, which 0 / 0 gives for an empty reference size.
    if (! (fw > 0.0f) || ! (fh > 0.0f))
        return;
    const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
    setFloatBounds (*child, { fx * pw, fy * ph, fw * pw, fh * ph });
}
