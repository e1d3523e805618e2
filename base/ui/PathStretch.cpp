/*
 * Builds the affine map that carries one rectangle onto another; the path version only measures
 * the path first.
 */
#include "PathStretch.h"

namespace QM
{
juce::AffineTransform stretchOnto (juce::Rectangle<float> source, juce::Rectangle<float> area)
{
    // A perfectly horizontal or vertical line has empty bounds too, so it also ends up here.
    if (source.isEmpty() || area.isEmpty())
        return juce::AffineTransform::scale (0.0f).translated (area.getX(), area.getY());

    // Three corner pairs fix an affine map; the bottom-right corner follows from them.
    return juce::AffineTransform::fromTargetPoints (source.getTopLeft(), area.getTopLeft(),
                                                    source.getTopRight(), area.getTopRight(),
                                                    source.getBottomLeft(), area.getBottomLeft());
}

juce::AffineTransform stretchOnto (const juce::Path& path, juce::Rectangle<float> area)
{
    return stretchOnto (path.getBounds(), area);
}
}
