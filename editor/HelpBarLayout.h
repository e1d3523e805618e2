#pragma once
#include "base/ui/FloatBounds.h"

namespace HelpBarLayout
{
    /** Places a child at a rectangle given in a fixed reference size of its parent,
        scaled to the parent's current size. Nothing happens without a parent or for
        an empty reference rectangle. */
    inline void place (juce::Component* child, float referenceWidth, float referenceHeight,
                       float x, float y, float width, float height)
    {
        const float fx = x / referenceWidth, fy = y / referenceHeight;
        const float fw = width / referenceWidth, fh = height / referenceHeight;
        if (child == nullptr)
            return;
        auto* parent = child->getParentComponent();
        if (parent == nullptr || ! (fw > 0.0f) || ! (fh > 0.0f))
            return;
        const auto pw = (float) parent->getWidth(), ph = (float) parent->getHeight();
        setFloatBounds (*child, { fx * pw, fy * ph, fw * pw, fh * ph });
    }
}
