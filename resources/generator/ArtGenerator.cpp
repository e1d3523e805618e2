// Draws every embedded picture of the product as PNG files, from vector shapes only.
// Usage: tindral_art_generator <output folder> <folder with Roboto-Bold.ttf and Roboto-Regular.ttf>
#include "ArtPieces.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>

namespace
{
using Draw = std::function<void (juce::Graphics&)>;

// Plain data until writePicture calls draw. The entries are brace-initialised in makePictures, so
// the order of these members must match the order of the values there.
struct Picture
{
    juce::String name;
    int width, height;
    // writePicture divides the pixel size by this to get the scale: 3956 / 989 = 4 for the skins,
    // so one unit covers four pixels. Neither value may be zero.
    float refWidth, refHeight; // the drawing's own coordinate space
    Draw draw;
};

// Builds the font from the file's bytes, so the typeface need not be installed. An unreadable file
// ends the program with status 1, so callers get a font or do not return.
juce::Font loadFont (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        std::exit (1);
    }
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
}

// A word's position is its hit count; the first entry only holds place 0.
const char* const numberWords[] = { "", "one", "two", "three", "four", "five", "six", "seven", "eight" };

// Only collects the drawings; nothing is rendered here. The closures keep fonts by reference, so
// the caller must keep that object alive until the last picture is written.
juce::Array<Picture> makePictures (const ArtPieces::Fonts& fonts)
{
    const auto t1 = ArtPalette::forTheme (1), t2 = ArtPalette::forTheme (2), t3 = ArtPalette::forTheme (3);
    // Theme numbers start at 1, hence themes[t - 1] below. The pointers refer to locals, so each
    // closure copies the palette it needs instead of keeping the pointer.
    const ArtPalette* themes[] = { &t1, &t2, &t3 };
    juce::Array<Picture> list;

    for (int t = 1; t <= 3; ++t)
        list.add ({ "BaseForOtherWindowsSkin" + juce::String (t) + ".png", 3956, 1560, 989, 390,
                    [&fonts, p = *themes[t - 1]] (juce::Graphics& g) { ArtPieces::drawOtherWindowsSkin (g, p, fonts); } });
    for (int t = 1; t <= 3; ++t)
        list.add ({ "BaseFrameSkin" + juce::String (t) + ".png", 3956, 1560, 989, 390,
                    [&fonts, p = *themes[t - 1]] (juce::Graphics& g) { ArtPieces::drawFrameSkin (g, p, fonts, false); } });

    // Both icons share one drawing; only the scale differs, 11 here and 5.52 for the small one.
    list.add ({ "iconLarge.png", 1100, 1100, 100, 100, [&fonts] (juce::Graphics& g) { ArtPieces::drawIcon (g, fonts); } });
    list.add ({ "iconSmall.png", 552, 552, 100, 100, [&fonts] (juce::Graphics& g) { ArtPieces::drawIcon (g, fonts); } });

    // The dice backdrop: one picture serves themes 1 and 2, the other theme 3.
    list.add ({ "magic-dice-bg-collector.png", 816, 540, 204, 135, [t1] (juce::Graphics& g) { ArtPieces::drawDiceBackdrop (g, t1); } });
    // The two axes scale slightly differently here: 378 / 204 is about 1.853 and 251 / 135 about
    // 1.859.
    list.add ({ "magic-dice-bg.png", 378, 251, 204, 135, [t3] (juce::Graphics& g) { ArtPieces::drawDiceBackdrop (g, t3); } });

    // Step images come in two colourings: one for the blue and grey cells, one ("col"/"coll") for the orange cells.
    for (int n = 1; n <= 8; ++n)
    {
        const auto base = "notation-color-" + juce::String (n);
        list.add ({ base + "-col.png", 87, 87, 87, 87,
                    [&fonts, n, c = t3.hits] (juce::Graphics& g) { ArtPieces::drawNotation (g, { 2, 2, 83, 83 }, n, c, fonts); } });
        list.add ({ base + ".png", 87, 87, 87, 87,
                    [&fonts, n, c = t1.hits] (juce::Graphics& g) { ArtPieces::drawNotation (g, { 2, 2, 83, 83 }, n, c, fonts); } });
    }

    for (int t = 1; t <= 3; ++t)
        list.add ({ "r-" + juce::String (t) + ".png", 100, 100, 100, 100,
                    [&fonts, p = *themes[t - 1]] (juce::Graphics& g)
                    { ArtPieces::drawDie (g, { 10, 10, 80, 80 }, 0.0f, 0, p.dieFill, p.dieInk, fonts); } });

    // Drawn at scale 1. Theme 3 is four units taller in both pixels and reference, so the dice
    // keep their size and place and the extra rows stay empty at the foot.
    for (int t = 1; t <= 3; ++t)
        list.add ({ "rand-" + juce::String (t) + ".png", 268, t == 3 ? 240 : 236, 268, t == 3 ? 240.0f : 236.0f,
                    [&fonts, p = *themes[t - 1]] (juce::Graphics& g)
                    {
                        ArtPieces::drawDie (g, { 20, 36, 128, 128 }, -0.2f, 5, p.dieFill, p.dieInk, fonts);
                        // This die overlaps the first between x = 124 and x = 148 before turning,
                        // so it must be drawn second to lie on top. Its darker fill keeps the two
                        // apart.
                        ArtPieces::drawDie (g, { 124, 80, 124, 124 }, 0.26f, 3, p.dieFill.darker (0.1f), p.dieInk, fonts);
                    } });

    for (int n = 1; n <= 8; ++n)
    {
        const auto base = "shape-color-" + juce::String (n);
        list.add ({ base + "-coll.png", 100, 100, 100, 100,
                    [n, c = t3.hits] (juce::Graphics& g) { ArtPieces::drawHitBars (g, { 6, 8, 88, 84 }, n, c); } });
        list.add ({ base + ".png", 100, 100, 100, 100,
                    [n, c = t1.hits] (juce::Graphics& g) { ArtPieces::drawHitBars (g, { 6, 8, 88, 84 }, n, c); } });
    }

    // Hover descriptions: a tile with the hits and their count, one per theme.
    auto describe = [&fonts] (int n, const ArtPalette& p)
    {
        // The returned closure owns copies of n and p, so it still works once describe and the
        // local palettes are gone. Only fonts stays a reference.
        return [&fonts, n, p] (juce::Graphics& g)
        {
            const juce::Rectangle<float> tile (3, 3, 110, 110);
            g.setGradientFill (juce::ColourGradient::vertical (p.descFill.brighter (0.12f), 3.0f, p.descFill, 113.0f));
            g.fillRoundedRectangle (tile, 16.0f);
            g.setColour (p.descInk.withAlpha (0.5f));
            g.drawRoundedRectangle (tile.reduced (1.0f), 15.0f, 2.0f);
            ArtPieces::drawHitBars (g, { 16, 14, 84, 60 }, n, p.descInk);
            g.setColour (p.descInk);
            g.setFont (fonts.bold.withHeight (22.0f));
            g.drawText (juce::String (n) + (n == 1 ? " HIT" : " HITS"), juce::Rectangle<float> (8, 80, 100, 26),
                        juce::Justification::centred, false);
        };
    };
    for (int n = 1; n <= 8; ++n)
    {
        const auto base = "shape-desc-" + juce::String (n);
        // Affects the pixel size only. The reference stays 116, so the picture for six hits is the
        // same layout at scale 0.5.
        const int size = n == 6 ? 58 : 116;
        list.add ({ base + "-coll.png", 116, 116, 116, 116, describe (n, t3) });
        list.add ({ base + "-dark.png", 116, 116, 116, 116, describe (n, t2) });
        list.add ({ base + ".png", size, size, 116, 116, describe (n, t1) });
    }

    // Note-value tiles of the palette: an outlined cell with its hits.
    auto tile = [] (int n, juce::Colour line, juce::Colour hits)
    {
        // Everything is captured by value, so the result depends on no local of makePictures.
        return [n, line, hits] (juce::Graphics& g)
        {
            const juce::Rectangle<float> cell (4, 4, 92, 92);
            g.setColour (line.withAlpha (0.14f));
            g.fillRoundedRectangle (cell, 18.0f);
            g.setColour (line);
            g.drawRoundedRectangle (cell.reduced (1.5f), 17.0f, 3.0f);
            ArtPieces::drawHitBars (g, { 16, 18, 68, 64 }, n, hits);
        };
    };
    const juce::String words[] = { "eight", "five", "four", "one", "seven", "six", "three", "two" };
    for (const auto& word : words)
    {
        // Turns the word into its count, "five" giving 5. A word absent from numberWords would
        // give 9, the array's length, so both lists must spell the words alike.
        const int n = (int) (std::find (std::begin (numberWords), std::end (numberWords), word) - std::begin (numberWords));
        list.add ({ "shape-" + word + "-coll.png", 100, 100, 100, 100, tile (n, t3.tileLine, t3.tileHits) });
        // The outline colour is fixed here rather than taken from the palette; only the hits
        // follow theme 1.
        list.add ({ "shape-" + word + ".png", 100, 100, 100, 100, tile (n, juce::Colour (0xffb9cde6), t1.tileHits) });
    }

    for (int t = 1; t <= 3; ++t)
        list.add ({ "BaseFrameSkin" + juce::String (t) + "MFX.png", 3956, 1560, 989, 390,
                    [&fonts, p = *themes[t - 1]] (juce::Graphics& g) { ArtPieces::drawFrameSkin (g, p, fonts, true); } });
    return list;
}

// Renders one entry and encodes it as PNG. Returns false when the file cannot be opened or the
// encoder fails.
bool writePicture (const Picture& picture, const juce::File& folder)
{
    // The last argument clears the image to transparent, so whatever a drawing leaves uncovered,
    // such as rounded corners, stays see-through.
    juce::Image image (juce::Image::ARGB, picture.width, picture.height, true);
    {
        // The inner scope ends the graphics context before the image is encoded.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) picture.width / picture.refWidth,
                                                      (float) picture.height / picture.refHeight));
        picture.draw (g);
    }
    const auto file = folder.getChildFile (picture.name);
    // FileOutputStream appends to an existing file, so without this a second run would add the new
    // PNG after the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tindral_art_generator <output folder> <font folder>\n";
        return 2;
    }
    // Must live through all font and image work below, which relies on the framework being
    // initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    // getChildFile returns an absolute argument unchanged, so relative and absolute paths both
    // work.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    out.createDirectory();

    const ArtPieces::Fonts fonts { loadFont (fontFolder.getChildFile ("Roboto-Bold.ttf")),
                                   loadFont (fontFolder.getChildFile ("Roboto-Regular.ttf")) };
    // The closures in this list refer to fonts, which is declared earlier and so is destroyed
    // later.
    const auto pictures = makePictures (fonts);
    for (const auto& picture : pictures)
    {
        // Stops at the first failure with status 1; pictures already written stay in the folder.
        if (! writePicture (picture, out))
        {
            std::cerr << "cannot write " << picture.name << "\n";
            return 1;
        }
    }
    std::cout << pictures.size() << " pictures written to " << out.getFullPathName() << "\n";
    return 0;
}
