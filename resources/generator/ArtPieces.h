#pragma once
#include "ArtPalette.h"

// The drawing pieces of the embedded art. Every piece draws in its own reference
// coordinates; the caller scales the graphics context to the file's pixel size.
namespace ArtPieces
{
    struct Fonts
    {
        juce::Font bold, regular;
    };

    /** A step's hits as bars on a grid of four columns (one row up to four hits, two rows above). */
    void drawHitBars (juce::Graphics&, juce::Rectangle<float> area, int hits, juce::Colour colour);

    /** A step's hits as beamed notes: one beam per halving, a tuplet figure where the count is odd-sized. */
    void drawNotation (juce::Graphics&, juce::Rectangle<float> area, int hits, juce::Colour colour, const Fonts&);

    /** A die face with the given pips (1..6), or a question mark when pips is 0. */
    void drawDie (juce::Graphics&, juce::Rectangle<float> area, float angleRadians, int pips,
                  juce::Colour fill, juce::Colour ink, const Fonts&);

    /** The product logo: a small step motif and the name; the edition adds its mark under the name. */
    void drawLogo (juce::Graphics&, juce::Rectangle<float> area, const ArtPalette&, const Fonts&, bool edition);

    /** The main panel's skin in its 989 x 390 reference. */
    void drawFrameSkin (juce::Graphics&, const ArtPalette&, const Fonts&, bool edition);

    /** The skin of the credits page, also 989 x 390. */
    void drawOtherWindowsSkin (juce::Graphics&, const ArtPalette&, const Fonts&);

    /** The program icon in a 100 x 100 reference. */
    void drawIcon (juce::Graphics&, const Fonts&);

    /** The backdrop behind the dice in a 204 x 135 reference. */
    void drawDiceBackdrop (juce::Graphics&, const ArtPalette&);
}
