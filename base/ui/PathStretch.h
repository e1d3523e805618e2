#pragma once
#include <juce_graphics/juce_graphics.h>

namespace QM
{
/** The transform that stretches a path's bounds onto an area, corner to corner, without
    keeping its proportions: how every drawn icon and outline of the editor is placed.
    An empty path or area gives a transform that draws nothing (everything onto the
    area's corner), never the path at its own coordinates. */
juce::AffineTransform stretchOnto (const juce::Path& path, juce::Rectangle<float> area);

/** The same for a source rectangle already measured. */
juce::AffineTransform stretchOnto (juce::Rectangle<float> source, juce::Rectangle<float> area);
}
