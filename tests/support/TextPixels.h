#pragma once
#include <juce_graphics/juce_graphics.h>
#include <algorithm>
#include <cmath>
#include <vector>

/** How well drawn text reads: the WCAG contrast of colours, and of a picture with text
    against the same picture without it. */
namespace TextPixels
{
    inline double luminance (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    /** WCAG contrast of two colours (1 to 21); 3 is the least for text read at a glance. */
    inline double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    struct Reading
    {
        int visible = 0;            // pixels where the text shows against what lies behind it
        double coreContrast = 1.0;  // at the glyphs' cores (the edges are blended)
    };

    /** The text is what the first picture has and the second (the same place without the
        text) has not. */
    inline Reading read (const juce::Image& withText, const juce::Image& without)
    {
        std::vector<double> contrasts;
        for (int y = 0; y < juce::jmin (withText.getHeight(), without.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (withText.getWidth(), without.getWidth()); ++x)
            {
                const auto a = withText.getPixelAt (x, y), b = without.getPixelAt (x, y);
                if (a != b)
                    contrasts.push_back (contrast (a, b));
            }
        Reading r;
        r.visible = (int) contrasts.size();
        if (! contrasts.empty())
        {
            const auto core = contrasts.begin() + (long) (contrasts.size() * 9 / 10);
            std::nth_element (contrasts.begin(), core, contrasts.end());
            r.coreContrast = *core;
        }
        return r;
    }
}
