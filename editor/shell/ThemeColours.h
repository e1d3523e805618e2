#pragma once
#include <juce_graphics/juce_graphics.h>
#include <optional>

/** Drawing helpers the editor's themed parts share. Theme numbers 1 to 3 pick one of three
    colours; any other number picks none, so the caller keeps what it had. */
namespace ThemeColours
{
    inline std::optional<juce::Colour> byTheme (int theme, juce::uint32 one, juce::uint32 two, juce::uint32 three)
    {
        switch (theme)
        {
            case 1: return juce::Colour (one);
            case 2: return juce::Colour (two);
            case 3: return juce::Colour (three);
            default: return std::nullopt;
        }
    }

    /** The theme's colour, or `otherwise` for other numbers. */
    inline juce::Colour byThemeOr (int theme, juce::uint32 one, juce::uint32 two, juce::uint32 three, juce::Colour otherwise = {})
    {
        return byTheme (theme, one, two, three).value_or (otherwise);
    }

    /** Sets the theme's colour on g, at this alpha if one is given (else at the colour's own);
        false, leaving g as it was, for other numbers. */
    inline bool setByTheme (juce::Graphics& g, int theme, juce::uint32 one, juce::uint32 two, juce::uint32 three,
                            std::optional<juce::uint8> alpha = std::nullopt)
    {
        if (const auto colour = byTheme (theme, one, two, three))
        {
            g.setColour (alpha.has_value() ? colour->withAlpha (*alpha) : *colour);
            return true;
        }
        return false;
    }

    /** A title in the settings tab's header other than the page shown, readable on the
        header's strip. */
    inline juce::Colour inactiveTabTitle (int theme, juce::Colour otherwise = {})
    {
        return byThemeOr (theme, 0xff285478, 0xffd8dcee, 0xff2e1004, otherwise);
    }

    /** A rectangle of design units whose negative sizes count as empty. */
    inline juce::Rectangle<float> box (float x, float y, float w, float h)
    {
        return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
    }

    inline juce::Rectangle<float> box (juce::Rectangle<float> r)
    {
        return box (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }
}
