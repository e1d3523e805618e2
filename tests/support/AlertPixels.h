#pragma once
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Reads an alert box as it is drawn, pixel by pixel: where its icon is and where its title
    and text are. The box is painted three times in its own look: whole (with its text and
    buttons), without text, and as an icon-less box of the same size; the icon is what the
    second adds to the third, the text what the first adds to the second outside the buttons. */
namespace AlertPixels
{
    struct Reading
    {
        juce::Rectangle<int> box;       // the box in pixels
        juce::Rectangle<int> icon;      // bounds of the icon's pixels
        int iconPixels = 0;
        int textPixels = 0;
        int textPixelsOnIcon = 0;       // text pixels inside the icon's bounds (grown by a pixel)
        juce::Image whole;
    };

    inline bool differs (juce::Colour a, juce::Colour b)
    {
        auto far = [] (int x, int y) { return std::abs (x - y) > 8; };
        return far (a.getAlpha(), b.getAlpha()) || far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen())
            || far (a.getBlue(), b.getBlue());
    }

    /** The look's own box drawing (no text, no buttons) of a window, at a scale. */
    inline juce::Image drawBox (juce::AlertWindow& window, float scale)
    {
        const auto size = (window.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::TextLayout noText;
        window.getLookAndFeel().drawAlertBox (g, window, window.getLocalBounds(), noText);
        return image;
    }

    inline Reading read (juce::AlertWindow& window, float scale)
    {
        Reading r;
        r.whole = window.createComponentSnapshot (window.getLocalBounds(), true, scale);
        const auto bare = drawBox (window, scale);

        juce::AlertWindow plain (window.getName(), {}, juce::MessageBoxIconType::NoIcon);
        plain.setLookAndFeel (&window.getLookAndFeel());
        plain.setSize (window.getWidth(), window.getHeight());
        const auto blank = drawBox (plain, scale);
        plain.setLookAndFeel (nullptr);

        const int w = juce::jmin (r.whole.getWidth(), bare.getWidth()), h = juce::jmin (r.whole.getHeight(), bare.getHeight());
        r.box = { 0, 0, w, h };

        juce::RectangleList<int> buttons;
        for (auto* child : window.getChildren())
            if (child->isVisible() && dynamic_cast<juce::Button*> (child) != nullptr)
                buttons.add ((child->getBounds().toFloat() * scale).getSmallestIntegerContainer().expanded (1));

        juce::Array<juce::Point<int>> text;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (differs (bare.getPixelAt (x, y), blank.getPixelAt (x, y)))
                {
                    r.icon = r.iconPixels++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : r.icon.getUnion ({ x, y, 1, 1 });
                }
                if (! buttons.containsPoint ({ x, y }) && differs (r.whole.getPixelAt (x, y), bare.getPixelAt (x, y)))
                    text.add ({ x, y });
            }

        r.textPixels = text.size();
        const auto grown = r.icon.expanded (1);
        for (auto p : text)
            r.textPixelsOnIcon += grown.contains (p) ? 1 : 0;
        return r;
    }

    /** The icon is there, whole inside the box (a margin from every edge, so nothing of it is
        cut off), of a readable size, and no pixel of the title or text lies on it. */
    inline ::testing::AssertionResult iconIsWholeAndClear (juce::AlertWindow& window, float scale)
    {
        const auto r = read (window, scale);
        const int margin = juce::roundToInt (3.0f * scale), side = juce::roundToInt (20.0f * scale);
        const auto inside = r.box.reduced (margin);
        auto fail = [&] (const juce::String& what)
        {
            return ::testing::AssertionFailure() << "\"" << window.getName() << "\" at " << scale << "x: " << what
                                                 << " (icon " << r.icon.toString() << " in " << r.box.toString() << ")";
        };
        if (r.iconPixels < side * side / 4 || r.icon.getWidth() < side || r.icon.getHeight() < side)
            return fail ("no icon of a readable size");
        if (! inside.contains (r.icon))
            return fail ("the icon is cut by the box's edge");
        if (r.textPixels == 0)
            return fail ("no text drawn");
        if (r.textPixelsOnIcon > 0)
            return fail (juce::String (r.textPixelsOnIcon) + " pixels of the title or text lie on the icon");
        return ::testing::AssertionSuccess();
    }

    /** Saves the box as drawn (for looking at it). */
    inline void save (juce::AlertWindow& window, float scale, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (window.createComponentSnapshot (window.getLocalBounds(), true, scale), out);
    }
}
