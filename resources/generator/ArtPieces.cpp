/*
 * Draws the skins, logo, icon, dice and step symbols with gradients, rounded rectangles, paths and
 * text. The large pieces are composed from the small ones: both skins place the logo and paint
 * their layers from back to front, and the logo and icon share one bar motif. Sizes inside the
 * small pieces are fractions of the area passed in, while the skins, icon and dice backdrop use
 * fixed reference coordinates. No state is kept between calls apart from the colour, gradient and
 * font left set in the graphics context, so each piece sets its own before drawing.
 */
#include "ArtPieces.h"

namespace ArtPieces
{
namespace
{
    // How the hits of a step are split into rows: up to four in one row, then two rows.
    juce::Array<int> hitRows (int hits)
    {
        // The fuller row comes first, so 7 gives 4 above 3. Other counts stay in one row, which
        // fits the four-column grid only up to 4.
        switch (hits)
        {
            case 5: return { 3, 2 };
            case 6: return { 3, 3 };
            case 7: return { 4, 3 };
            case 8: return { 4, 4 };
            default: return { hits };
        }
    }

    void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, float corner)
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
        g.fillRoundedRectangle (r, corner);
    }

    // Four bars of rising and falling height: the product's step motif.
    // Draws text at the largest height up to maxHeight that fits the box's width.
    void drawFitted (juce::Graphics& g, const juce::String& text, juce::Font font, float maxHeight,
                     juce::Rectangle<float> box, juce::Justification justification)
    {
        // Text width grows in proportion to font height, so one division finds the fit: text 80
        // wide in a box 60 wide gets 60 / 80 of maxHeight. Text that already fits is not enlarged.
        font = font.withHeight (maxHeight);
        const float width = font.getStringWidthFloat (text);
        if (width > box.getWidth())
            font = font.withHeight (maxHeight * box.getWidth() / width);
        g.setFont (font);
        g.drawText (text, box, justification, false);
    }

    // The bars stand on the area's bottom edge. Each fills 0.64 of its column with 0.18 free on
    // either side, so the motif stays centred: a width of 56 gives columns of 14 and bars of 8.96.
    void drawMotif (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        const float heights[] = { 0.45f, 0.8f, 0.6f, 1.0f };
        const float colW = area.getWidth() / 4.0f;
        g.setColour (colour);
        for (int i = 0; i < 4; ++i)
        {
            const float h = area.getHeight() * heights[i];
            g.fillRoundedRectangle ({ area.getX() + colW * (float) i + colW * 0.18f, area.getBottom() - h, colW * 0.64f, h },
                                    colW * 0.2f);
        }
    }
}

void drawHitBars (juce::Graphics& g, juce::Rectangle<float> area, int hits, juce::Colour colour)
{
    // Zero is a normal input, as the foot row of drawOtherWindowsSkin passes it for some cells;
    // the cell then stays empty.
    if (hits <= 0)
        return;

    const auto rows = hitRows (hits);
    // Always a quarter of the width, whatever the count, so bars are equally wide for one hit and
    // for eight.
    const float colW = area.getWidth() / 4.0f;
    const float barW = colW * 0.6f;
    const float rowGap = area.getHeight() * 0.12f;
    // Two rows and their gap fill the height exactly: a height of 60 gives a gap of 7.2 and rows
    // of 26.4. A single row takes 0.8 of the height, 48, and is centred.
    const float rowH = rows.size() == 1 ? area.getHeight() * 0.8f
                                        : (area.getHeight() - rowGap) / 2.0f;
    float y = rows.size() == 1 ? area.getCentreY() - rowH / 2.0f : area.getY();

    g.setColour (colour);
    for (auto count : rows)
    {
        // Centres each row by its own count, so the two bars under a row of three sit half a
        // column in from its ends.
        const float rowX = area.getCentreX() - colW * (float) count / 2.0f;
        for (int i = 0; i < count; ++i)
            g.fillRoundedRectangle ({ rowX + colW * (float) i + (colW - barW) / 2.0f, y, barW, rowH }, barW * 0.3f);
        y += rowH + rowGap;
    }
}

void drawNotation (juce::Graphics& g, juce::Rectangle<float> area, int hits, juce::Colour colour, const Fonts& fonts)
{
    if (hits <= 0)
        return;

    const float w = area.getWidth(), h = area.getHeight();
    const bool tuplet = hits == 3 || hits == 5 || hits == 6 || hits == 7;
    // One hit would divide by zero, so it gets no spacing. The cap keeps few notes close together:
    // at width 83, two notes stand 26.56 apart and eight stand 9.25 apart.
    const float spacing = hits > 1 ? juce::jmin (w * 0.78f / (float) (hits - 1), w * 0.32f) : 0.0f;
    // Tied to the spacing so that neighbouring heads do not run into each other: eight notes at
    // width 83 get heads 7.77 wide instead of the full 20.75.
    const float headW = hits > 1 ? juce::jmin (w * 0.25f, spacing * 0.84f) : w * 0.26f;
    const float headH = headW * 0.74f;
    const float firstX = area.getCentreX() - spacing * (float) (hits - 1) / 2.0f - headW * 0.1f;
    const float headY = area.getY() + h * 0.84f;
    // Tuplet stems start lower because the figure takes the top 0.3 of the height. A single note
    // has no beam and gets the longest stem.
    const float stemTop = area.getY() + h * (tuplet ? 0.34f : hits == 1 ? 0.12f : 0.2f);
    const float stemW = juce::jmax (1.6f, w * 0.03f);

    g.setColour (colour);
    // Kept for the beams, which run from the first stem to the last.
    juce::Array<float> stemXs;
    for (int i = 0; i < hits; ++i)
    {
        const float cx = firstX + spacing * (float) i;
        juce::Path head;
        head.addEllipse (-headW / 2.0f, -headH / 2.0f, headW, headH);
        // The ellipse is built around the origin, so the rotation tilts it in place before it is
        // moved to the note. Moving first would swing it around the corner of the picture.
        g.fillPath (head, juce::AffineTransform::rotation (-0.35f).translated (cx, headY));
        const float stemX = cx + headW * 0.5f - stemW;
        stemXs.add (stemX);
        // The stem ends just above the head's centre, inside the ellipse, so no gap shows between
        // them.
        g.fillRect (juce::Rectangle<float> (stemX, stemTop, stemW, headY - stemTop - headH * 0.1f));
    }

    // Gives 1 beam for 2 and 3 hits, 2 for 4 to 7, and 3 for 8.
    const int beams = hits == 1 ? 0 : hits <= 3 ? 1 : hits <= 7 ? 2 : 3;
    const float beamH = h * (beams == 3 ? 0.065f : 0.08f);
    for (int b = 0; b < beams; ++b)
    {
        const float y = stemTop + (float) b * beamH * 1.55f;
        // The added stemW carries the beam to the right edge of the last stem, since stemXs holds
        // left edges.
        g.fillRect (juce::Rectangle<float> (stemXs.getFirst(), y, stemXs.getLast() - stemXs.getFirst() + stemW, beamH));
    }

    if (tuplet)
    {
        g.setFont (fonts.bold.withHeight (h * 0.32f));
        g.drawText (juce::String (hits), juce::Rectangle<float> (area.getX(), area.getY(), w, h * 0.3f),
                    juce::Justification::centred, false);
    }
}

void drawDie (juce::Graphics& g, juce::Rectangle<float> area, float angle, int pips,
              juce::Colour fill, juce::Colour ink, const Fonts& fonts)
{
    // The die stays square in an oblong area by taking the shorter side around the same centre.
    const auto square = area.withSizeKeepingCentre (juce::jmin (area.getWidth(), area.getHeight()),
                                                   juce::jmin (area.getWidth(), area.getHeight()));
    const float s = square.getWidth();
    // Shared by body, outline and face, so they all turn together around the die's centre.
    const auto turn = juce::AffineTransform::rotation (angle, square.getCentreX(), square.getCentreY());

    juce::Path body;
    body.addRoundedRectangle (square, s * 0.2f);
    g.setColour (fill);
    g.fillPath (body, turn);
    g.setColour (ink.withAlpha (0.35f));
    g.strokePath (body, juce::PathStrokeType (s * 0.03f), turn);

    g.setColour (ink);
    if (pips == 0)
    {
        // The question mark becomes a path so that it can be filled with the same turn as the
        // body.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (fonts.bold.withHeight (s * 0.78f), "?", square.getX(), square.getY(), s, s,
                              juce::Justification::centred, 1);
        juce::Path mark;
        glyphs.createPath (mark);
        g.fillPath (mark, turn);
        return;
    }

    // Indexed by pip count, then by dot; the values are fractions of the side. Rows shorter than
    // six are padded with zeros, so the loop must stop at the pip count.
    static const float spots[7][6][2] = {
        {},
        { { 0.5f, 0.5f } },
        { { 0.28f, 0.28f }, { 0.72f, 0.72f } },
        { { 0.26f, 0.26f }, { 0.5f, 0.5f }, { 0.74f, 0.74f } },
        { { 0.28f, 0.28f }, { 0.72f, 0.28f }, { 0.28f, 0.72f }, { 0.72f, 0.72f } },
        { { 0.26f, 0.26f }, { 0.74f, 0.26f }, { 0.5f, 0.5f }, { 0.26f, 0.74f }, { 0.74f, 0.74f } },
        { { 0.28f, 0.24f }, { 0.72f, 0.24f }, { 0.28f, 0.5f }, { 0.72f, 0.5f }, { 0.28f, 0.76f }, { 0.72f, 0.76f } },
    };
    // On a die of side 128 the radius is 10.88, and the first of five dots lies 0.26 * 128 = 33.28
    // from the left and top edges.
    const float r = s * 0.085f;
    juce::Path dots;
    for (int i = 0; i < juce::jlimit (1, 6, pips); ++i)
        dots.addEllipse (square.getX() + spots[pips][i][0] * s - r, square.getY() + spots[pips][i][1] * s - r, r * 2, r * 2);
    g.fillPath (dots, turn);
}

void drawLogo (juce::Graphics& g, juce::Rectangle<float> area, const ArtPalette& p, const Fonts& fonts, bool edition)
{
    fillVertical (g, area, p.logoFill.brighter (0.15f), p.logoFill, area.getHeight() * 0.3f);
    g.setColour (p.rim);
    g.drawRoundedRectangle (area.reduced (0.5f), area.getHeight() * 0.3f, 1.0f);

    // Both insets come from the height, so a wider logo gains room for text, not margin: 82 x 33
    // leaves about 70.1 x 22.4.
    auto inner = area.reduced (area.getHeight() * 0.18f, area.getHeight() * 0.16f);
    if (edition)
    {
        // removeFromTop also shrinks inner, which from here on is the lower 38 percent, used for
        // the second line of text.
        auto top = inner.removeFromTop (inner.getHeight() * 0.62f);
        drawMotif (g, top.removeFromLeft (top.getHeight() * 0.9f).reduced (0.0f, top.getHeight() * 0.1f), p.logoMark);
        top.removeFromLeft (top.getHeight() * 0.3f);
        g.setColour (p.logoInk);
        drawFitted (g, "TINDRAL", fonts.bold.withExtraKerningFactor (0.08f), top.getHeight() * 0.95f, top,
                    juce::Justification::centredLeft);
        g.setColour (p.logoMark);
        drawFitted (g, "MFX  MIDI EFFECT", fonts.bold.withExtraKerningFactor (0.2f), inner.getHeight() * 0.95f, inner,
                    juce::Justification::centredRight);
        return;
    }

    drawMotif (g, inner.removeFromLeft (inner.getHeight() * 0.75f).reduced (0.0f, inner.getHeight() * 0.12f), p.logoMark);
    // Leaves a gap after the motif. In an 82 x 33 logo the motif and gap take about 22.4, so the
    // name must fit in about 47.7, and drawFitted shrinks it if needed.
    inner.removeFromLeft (inner.getHeight() * 0.25f);
    g.setColour (p.logoInk);
    drawFitted (g, "TINDRAL", fonts.bold.withExtraKerningFactor (0.06f), inner.getHeight() * 0.72f, inner,
                juce::Justification::centredLeft);
}

void drawFrameSkin (juce::Graphics& g, const ArtPalette& p, const Fonts& fonts, bool edition)
{
    g.fillAll (p.background);

    // The selector bar; the panel draws its outline over this at (7, 7, width, 42).
    const float barWidth = edition ? 785.0f : 889.0f;
    // The bar ends at 792 in the edition and at 896 otherwise, which keeps it clear of the logo
    // starting at 845 or 900.
    fillVertical (g, { 7.0f, 7.0f, barWidth, 42.0f }, p.topBarTop, p.topBarBottom, 14.0f);

    // The rounded panel behind the step row and the settings tabs.
    const juce::Rectangle<float> panel (7.0f, 53.0f, 975.0f, 198.0f);
    fillVertical (g, panel, p.panelTop, p.panelBottom, 14.0f);
    g.setColour (p.rim);
    g.drawRoundedRectangle (panel.reduced (0.5f), 14.0f, 1.0f);

    // The lower band with the note values; the dice backdrop covers its right end.
    const juce::Rectangle<float> band (0.0f, 255.0f, 989.0f, 135.0f);
    // Filled directly rather than through fillVertical, because the band runs edge to edge with
    // square corners and ends at the skin's foot, 255 + 135 = 390.
    g.setGradientFill (juce::ColourGradient::vertical (p.bandTop, band.getY(), p.bandBottom, band.getBottom()));
    g.fillRect (band);
    g.setColour (p.rim);
    g.fillRect (juce::Rectangle<float> (0.0f, 255.0f, 989.0f, 1.0f));

    const juce::Rectangle<float> tray (7.0f, 284.0f, 774.0f, 99.0f);
    // contrasting picks a lighter or darker tone to suit the band, so the faint tray shows on both
    // dark and light themes.
    g.setColour (p.bandTop.contrasting (0.5f).withAlpha (0.07f));
    g.fillRoundedRectangle (tray, 12.0f);
    g.setColour (p.rim.withMultipliedAlpha (0.7f));
    g.drawRoundedRectangle (tray.reduced (0.5f), 12.0f, 1.0f);

    drawLogo (g, edition ? juce::Rectangle<float> (845.0f, 7.0f, 137.0f, 40.0f)
                         : juce::Rectangle<float> (900.0f, 7.0f, 82.0f, 33.0f),
              p, fonts, edition);
}

void drawOtherWindowsSkin (juce::Graphics& g, const ArtPalette& p, const Fonts& fonts)
{
    g.setGradientFill (juce::ColourGradient::vertical (p.panelTop, 0.0f, p.bandBottom, 390.0f));
    g.fillAll();

    // A faint row of steps along the foot, the product's pattern motif.
    for (int i = 0; i < 16; ++i)
    {
        // The pitch of 60.75 leaves 6.75 between cells; the last one starts at 925.25 and ends at
        // 979.25, inside the 989 width.
        const juce::Rectangle<float> cell (14.0f + (float) i * 60.75f, 340.0f, 54.0f, 40.0f);
        g.setColour (p.rim.withMultipliedAlpha (0.5f));
        g.fillRoundedRectangle (cell, 8.0f);
        // Steps through the counts 0 to 8 in a scattered order: 3, 8, 4, 0, 5, 1 and so on. The
        // factor above 1 makes the bars more opaque than the rim colour itself.
        drawHitBars (g, cell.reduced (12.0f, 7.0f), (i * 5 + 3) % 9, p.rim.withMultipliedAlpha (1.2f));
    }

    const juce::Rectangle<float> card (160.0f, 22.0f, 669.0f, 312.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // The shadow goes down before the card, which then covers all but a strip at its foot.
    g.fillRoundedRectangle (card.translated (0.0f, 3.0f), 18.0f);
    fillVertical (g, card, p.cardTop, p.cardBottom, 18.0f);
    g.setColour (p.rim);
    g.drawRoundedRectangle (card.reduced (0.5f), 18.0f, 1.0f);

    // The column behind the credit captions, toned so the captions' colour reads on it.
    g.setColour (p.theme == 1 ? juce::Colour (0xe624496a) : p.theme == 2 ? juce::Colour (0x33000000) : juce::Colour (0x2654240d));
    g.fillRoundedRectangle ({ 296.0f, 76.0f, 168.0f, 168.0f }, 10.0f);

    drawLogo (g, { 900.0f, 7.0f, 82.0f, 33.0f }, p, fonts, false);
}

void drawIcon (juce::Graphics& g, const Fonts&)
{
    // The icon has one look for the whole program, taken from theme 1.
    const auto p = ArtPalette::forTheme (1);
    const juce::Rectangle<float> tile (4.0f, 4.0f, 92.0f, 92.0f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff45a0ed), 4.0f, p.logoFill, 96.0f));
    g.fillRoundedRectangle (tile, 22.0f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawRoundedRectangle (tile.reduced (1.0f), 21.0f, 2.0f);

    // The logo's step motif, large, over a soft row of cells.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRoundedRectangle ({ 16.0f, 22.0f, 68.0f, 56.0f }, 10.0f);
    // Inset by 6 on every side from the soft cell drawn just before.
    drawMotif (g, { 22.0f, 28.0f, 56.0f, 44.0f }, p.hits);
}

void drawDiceBackdrop (juce::Graphics& g, const ArtPalette& p)
{
    const juce::Rectangle<float> panel (5.0f, 6.0f, 194.0f, 123.0f);
    // Theme 3 gets an opaque panel in its own colours, while the shared picture is translucent and
    // lets the band show through. The rim below still comes from the palette passed in.
    if (p.theme == 3)
    {
        g.setGradientFill (juce::ColourGradient::vertical (p.logoFill.brighter (0.2f), panel.getY(), p.logoFill, panel.getBottom()));
        g.fillRoundedRectangle (panel, 14.0f);
    }
    else
    {
        // Themes 1 and 2 share this picture, so it darkens whatever band it lies on.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x8c0a121c), panel.getY(), juce::Colour (0xb30a121c), panel.getBottom()));
        g.fillRoundedRectangle (panel, 14.0f);
    }
    g.setColour (p.rim);
    g.drawRoundedRectangle (panel.reduced (0.5f), 14.0f, 1.0f);

    // The tray the dice roll in, below the category caption.
    const juce::Rectangle<float> tray (14.0f, 33.0f, 176.0f, 88.0f);
    // Black at low opacity darkens either kind of panel, so the tray needs no theme case of its
    // own.
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (tray, 10.0f);
    g.setColour (p.rim.withMultipliedAlpha (0.8f));
    g.drawRoundedRectangle (tray.reduced (0.5f), 10.0f, 1.0f);
}
}
