#pragma once
#include "base/ui/InstantImage.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's large pictures (the frame and page backdrops, drawn at four times the
    design size) take long to decode. A picture the image cache already holds is shown
    at once; any other is decoded on a background thread and shown when it is ready, so
    the editor's first frame does not wait for it. */
namespace BackgroundImages
{
/** Shows the embedded picture in the image component, now or as soon as it is decoded.
    A later call for the same component wins over an earlier one still decoding. */
void show (QM::InstantImage& target, const juce::String& resourceName,
           juce::RectanglePlacement placement = juce::RectanglePlacement::centred);

/** The picture when the image cache holds it already; invalid otherwise. */
juce::Image findCached (const juce::String& resourceName);

/** Waits (message thread) until every decode asked for so far has been shown, or, with a
    timeout of 0 or more, until it passes. For tests and screenshots. */
bool waitUntilShown (int timeoutMs = -1);
}
