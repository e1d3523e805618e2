#pragma once
// Where the quarter notes of a run fall while the tempo changes from block to block. The
// engine reads the tempo at a block's start and keeps it for the whole block, so a quarter
// note lies as far into the block it falls in as what was left of it at the block's start
// takes at that block's tempo.
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace TempoGrid
{
    class Timeline
    {
    public:
        /** origin: the sample of quarter 0 (the key that started the run). */
        Timeline (double sampleRate, juce::int64 originSample) : rate (sampleRate), origin (originSample) {}

        /** One block played from `start` for `length` samples at `bpm`. */
        void block (juce::int64 start, int length, double bpm) { blocks.push_back ({ start, length, bpm }); }

        /** The sample quarter `quarter` sounds on, rounded as the engine rounds (halves up);
            -1 when it lies past the blocks told. */
        juce::int64 sampleOf (double quarter) const
        {
            double counted = 0.0;
            for (const auto& b : blocks)
            {
                const double from = (double) std::max (b.start, origin);
                const double to = (double) (b.start + b.length);
                if (to <= from)
                    continue;
                const double perQuarter = rate * 60.0 / b.bpm;
                const double inBlock = (to - from) / perQuarter;
                if (counted + inBlock > quarter)
                    return (juce::int64) std::floor (from + (quarter - counted) * perQuarter + 0.5);
                counted += inBlock;
            }
            return -1;
        }

    private:
        struct Block
        {
            juce::int64 start;
            int length;
            double bpm;
        };
        double rate;
        juce::int64 origin;
        std::vector<Block> blocks;
    };

    /** One hit on the grid: the sample it starts on and the one its gate ends on. */
    struct Hit
    {
        juce::int64 start = 0, end = 0;
    };

    /** Every hit of a cycle whose step i plays shapes[i] hits (0: none) at `gate` percent, a
        quarter note a step, cycle after cycle from quarter 0 for as long as the blocks told. */
    inline std::vector<Hit> hitsOf (const Timeline& grid, const std::vector<int>& shapes, int gate)
    {
        std::vector<Hit> hits;
        for (int cycle = 0;; ++cycle)
            for (size_t step = 0; step < shapes.size(); ++step)
                for (int hit = 0; hit < shapes[step]; ++hit)
                {
                    const double quarter = (double) (cycle * (int) shapes.size()) + (double) step + (double) hit / shapes[step];
                    const auto start = grid.sampleOf (quarter);
                    if (start < 0)
                        return hits;
                    hits.push_back ({ start, grid.sampleOf (quarter + gate / 100.0 / shapes[step]) });
                }
    }

    /** What differs between the hits expected before `until` and what was played (the times
        of the note-ons and note-offs, in order): a start more than a sample from its place, a
        hit missing or one too many, a gate's end with no note-off within a sample. Empty when
        nothing does. */
    inline std::string differences (std::vector<Hit> expected, std::vector<juce::int64> ons,
                                    const std::vector<juce::int64>& offs, juce::int64 until)
    {
        std::erase_if (expected, [&] (const Hit& h) { return h.start >= until; });
        std::erase_if (ons, [&] (juce::int64 t) { return t >= until; });
        std::string text;
        int told = 0;
        auto tell = [&] (const std::string& line) { if (++told <= 4) text += line + "\n"; };

        if (ons.size() != expected.size())
            tell (std::to_string (ons.size()) + " hits played, " + std::to_string (expected.size()) + " expected");
        for (size_t i = 0; i < std::min (ons.size(), expected.size()); ++i)
            if (std::abs (ons[i] - expected[i].start) > 1)
                tell ("hit " + std::to_string (i) + " started at " + std::to_string (ons[i]) + ", its place is "
                      + std::to_string (expected[i].start));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const auto end = expected[i].end;
            if (end < 0)
                continue;
            const auto found = std::lower_bound (offs.begin(), offs.end(), end - 1);
            if (found == offs.end() || *found > end + 1)
                tell ("hit " + std::to_string (i) + " did not end at its gate, " + std::to_string (end));
        }
        return text;
    }
}
