#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** A container's fixed design size: its children's rectangles are given in these
    units and scaled to the container's current size. */
struct ReferenceSize
{
    float width, height;

    /** Places the child at (x, y, w, h) of this design size, scaled to the child's
        parent as it is now. A child without a parent, or a width or height that is
        not positive, leaves the child as it is. */
    void setBoundsScaled (juce::Component* child, float x, float y, float w, float h) const;
    void setBoundsScaled (juce::Component& child, float x, float y, float w, float h) const
    {
        setBoundsScaled (&child, x, y, w, h);
    }

    /** The rectangle (x, y, w, h) of this design size scaled to a parent of this size. */
    juce::Rectangle<float> scaled (juce::Rectangle<float> area, float parentWidth, float parentHeight) const;
};

/** The design sizes of the editor's containers. */
namespace Layout
{
inline constexpr ReferenceSize editorWindow { 989.0f, 430.0f };
inline constexpr ReferenceSize mainPanel { 989.0f, 390.0f };   // also the credits page
inline constexpr ReferenceSize middlePage { 989.0f, 206.0f };  // settings page, shapes page
inline constexpr ReferenceSize helpBar { 989.0f, 39.0f };
inline constexpr ReferenceSize keyLimitField { 56.0f, 20.0f };
inline constexpr ReferenceSize soundBrowser { 115.0f, 24.0f };
inline constexpr ReferenceSize stepper { 50.0f, 16.0f };
inline constexpr ReferenceSize samplerSlider { 34.0f, 37.0f }; // the knob in the middle 28
inline constexpr ReferenceSize settingsTab { 179.0f, 192.0f };  // sampler page, step and sequence tabs
inline constexpr ReferenceSize stepRow { 785.0f, 191.0f };
inline constexpr ReferenceSize waveformView { 140.0f, 62.0f };
inline constexpr ReferenceSize stepCell { 92.0f, 92.0f };
inline constexpr ReferenceSize captureArea { 140.0f, 21.0f };

/** The header of the settings tab's pages (sequence, step, sampler): a strip from x 11
    to 169 whose left half (to tabHeaderSplit) and right half (50 wide) each hold a title. */
inline constexpr float tabHeaderSplit = 95.0f;
void placeTabTitles (juce::Component& leftTitle, juce::Component& rightTitle);
}
