#pragma once
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <optional>

/** The step grid's arithmetic, apart from the components that use it: how many cells a
    time signature shows and where they lie, when an edit made while notes play may go
    to the engine, where the hits of a drawn step are, and how far the bars reach. */
namespace StepGridRules
{
    /** Cells shown for a numerator: four bars up to 4 beats, two bars up to 8, one bar
        above; never more than the sixteen steps of a pattern. */
    inline int cellCount (int numerator) noexcept
    {
        if (numerator <= 0)
            return 0;
        const int cells = numerator <= 4 ? 4 * numerator : (numerator <= 8 ? 2 * numerator : numerator);
        return juce::jmin (16, cells);
    }

    /** The largest bar index (bars - 1) whose cycle still fits into the cells. */
    inline int maxBarIndex (int numerator) noexcept
    {
        return numerator <= 0 ? 0 : juce::jmax (0, cellCount (numerator) / numerator - 1);
    }

    /** The bar index that makes step `index` active, bounded so that (bars x numerator)
        never exceeds the cells. */
    inline int barIndexReaching (int index, int numerator) noexcept
    {
        if (numerator <= 0 || index < 0)
            return 0;
        return juce::jlimit (0, maxBarIndex (numerator), index / numerator);
    }

    /** The bar index (bars - 1) after a step was cleared: the bars end with the bar of
        the last active step that still has hits (the first bar when none has), where
        `plays (i)` tells whether step i has hits. Steps beyond the active bars do not
        count (a factory pattern repeats itself over all sixteen steps), so a clear can
        shorten the pattern but never lengthen it. */
    template <typename Plays>
    int barIndexAfterClear (int barIndex, int numerator, Plays&& plays)
    {
        if (numerator <= 0)
            return 0;

        const int active = juce::jmin ((juce::jmax (0, barIndex) + 1) * numerator, cellCount (numerator));
        for (int i = active - 1; i >= 0; --i)
            if (plays (i))
                return i / numerator;
        return 0;
    }

    /** The top-left corner of cell `index` in the grid's 785 x 191 design, or nothing for a
        numerator outside 1..16 (the cell keeps its bounds then). */
    inline std::optional<juce::Point<float>> cellPosition (int index, int numerator) noexcept
    {
        constexpr float pitch = 99.0f;
        if (numerator < 1 || numerator > 16 || index < 0)
            return std::nullopt;

        if (numerator <= 4)
        {
            const int bar = index / numerator;
            const int inBar = index - bar * numerator;
            return juce::Point<float> ((float) inBar * pitch + ((bar & 1) != 0 ? 396.0f : 0.0f), bar >= 2 ? pitch : 0.0f);
        }

        if (numerator <= 8)
        {
            const int bar = index / numerator;
            return juce::Point<float> ((float) (index - bar * numerator) * pitch, bar >= 1 ? pitch : 0.0f);
        }

        return juce::Point<float> ((float) (index % 8) * pitch, (float) (index / 8) * pitch);
    }

    /** Whether an edit of step `edited` may go to the engine now, with `playing` the step
        being played (-1 none), `total` the active steps and `plays (i)` whether step i has
        hits: always when no note is held; otherwise when the edited step is neither the
        step playing nor the one the engine plays after it, counted round the cycle over
        the steps that play (the edited one always counts). Where only the edited step
        and the playing one play, it goes while the other one plays; where only the
        edited step plays, at once. So every edit reaches the engine within one cycle. */
    template <typename Plays>
    bool mayCommit (int edited, int playing, int total, bool notesHeld, Plays&& plays)
    {
        if (! notesHeld || ! juce::isPositiveAndBelow (edited, total))
            return true;

        const auto othersPlay = [&] (int except)
        {
            for (int i = 0; i < total; ++i)
                if (i != edited && i != except && plays (i))
                    return true;
            return false;
        };
        const int from = juce::isPositiveAndBelow (playing, total) ? playing : -1;
        if (from == edited)
            return ! othersPlay (-1);

        // The steps that play between the one playing and the edited one.
        for (int i = (from + 1) % total; i != edited; i = (i + 1) % total)
            if (plays (i))
                return true;

        // The edited step comes next: it waits, unless nothing else plays before the
        // cycle comes back to it.
        return from >= 0 && ! othersPlay (from);
    }

    /** The same rule where every active step plays. */
    inline bool mayCommit (int edited, int playing, int total, bool notesHeld)
    {
        return mayCommit (edited, playing, total, notesHeld, [] (int) { return true; });
    }

    /** One hit's bar in the 92 x 92 design of a cell. */
    struct HitBar
    {
        float left, top, height;
    };

    /** The bars of the hits of a shape (1..8) as drawn; an empty list for other shapes.
        `forDrawing` places hit 1 of shape 5 at x 40, where it is drawn (its press zone
        starts at 40.5). */
    inline std::vector<HitBar> hitBars (int shape, bool forDrawing)
    {
        static const std::array<std::vector<float>, 8> tops { {
            { 41 }, { 34, 48 }, { 27, 41, 55 }, { 20, 34, 48, 62 },
            { 26.5f, 40.5f, 54.5f }, { 26.5f, 40.5f, 54.5f }, { 19.5f, 33.5f, 47.5f, 61.5f }, { 19.5f, 33.5f, 47.5f, 61.5f } } };
        static const std::array<std::vector<float>, 8> bottoms { {
            {}, {}, {}, {}, { 33.5f, 47.5f }, { 26.5f, 40.5f, 54.5f }, { 26.5f, 40.5f, 54.5f }, { 19.5f, 33.5f, 47.5f, 61.5f } } };

        std::vector<HitBar> bars;
        if (shape < 1 || shape > 8)
            return bars;

        const bool twoRows = shape >= 5;
        for (const float left : tops[(size_t) shape - 1])
            bars.push_back ({ left, twoRows ? 23.0f : 26.0f, twoRows ? 20.0f : 40.0f });
        for (const float left : bottoms[(size_t) shape - 1])
            bars.push_back ({ left, 49.0f, 20.0f });

        if (forDrawing && shape == 5)
            bars[1].left = 40.0f;
        return bars;
    }

    /** The hit whose press zone holds the press at pixel (x, y) of a cell of width w and
        height h, or -1. Zones are 10 design units wide; shapes 1 to 4 take 26 < y < 66,
        shapes 5 to 8 a top row 23 < y < 43 and a bottom row 49 < y < 69 (all strict). */
    inline int hitAt (int shape, int x, int y, float w, float h)
    {
        if (shape < 1 || shape > 8 || w <= 0.0f || h <= 0.0f)
            return -1;

        const float designY = (float) y * 92.0f / h;
        const auto bars = hitBars (shape, false);
        for (size_t i = 0; i < bars.size(); ++i)
        {
            const float left = w * bars[i].left / 92.0f;
            const float right = left + w * 10.0f / 92.0f;
            const bool inRow = shape <= 4 ? (designY > 26.0f && designY < 66.0f)
                                          : (bars[i].top < 40.0f ? (designY > 23.0f && designY < 43.0f)
                                                                 : (designY > 49.0f && designY < 69.0f));
            if ((float) x > left && (float) x < right && inRow)
                return (int) i;
        }
        return -1;
    }
}
