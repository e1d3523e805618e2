/*
 * Builds the table of factory pattern presets in memory: steps written as short strings, with the
 * gate, levels and other settings that go with them. Six categories are written out by hand
 * through plain, which merges a category's Style with the arguments of one preset; small wrappers
 * then alter single fields of the finished Entry. The "Short Strings" category is generated
 * instead, five figures for each time signature, from the beat groups. The first call of all()
 * runs these functions in turn and keeps the list for later calls.
 */
#include "FactoryPatterns.h"

namespace FactoryPatterns
{
    namespace
    {
        using Levels = PatternSketch::Levels;

        // Indices of the time signatures in the selector's list.
        enum Signature { fourFour, threeFour, fiveFour, fiveEight, sixEight, sevenEight,
                         // The order must stay that of SequenceState::timeSignatures, since these
                         // values index it and go into the files as text: sevenEight is 5, so its
                         // presets carry "5". fourFour must stay 0, the value that lets a preset
                         // seed a roll in any signature.
                         nineEight, tenEight, elevenEight, thirteenEight, fifteenEight };

        // What the presets of one category share. The braces in the functions below fill it by
        // position, so gate and transpose swapped here would still compile and mix up the numbers.
        struct Style
        {
            Levels levels;
            int gate;
            int transpose = 0;
        };

        /** A preset of a plain category folder; presets in 4/4 may seed a roll in any time
            signature, the others are used as they are when the roll's signature is theirs. */
        Entry plain (const char* category, const Style& style, const char* name, int signature, int bars,
                     const char* steps, int gate = -1, int swing = 0)
        {
            Entry e;
            e.name = name;
            e.folder = category;
            e.fileStem = name;
            e.category = category;
            e.fromGui = juce::String (signature);
            e.sketch.steps = steps;
            e.sketch.timeSigIdx = signature;
            e.sketch.bars = bars;
            // A gate below 0, such as the default -1, means the style's: "Keys Charleston" gets
            // 40, "Keys Quarter Stabs" its own 30. Swing comes after gate in the arguments, so a
            // preset with swing has to give a gate too.
            e.sketch.gate = gate < 0 ? style.gate : gate;
            e.sketch.swing = swing;
            e.sketch.levels = style.levels;
            e.transpose = style.transpose;
            return e;
        }

        // These three take the Entry by value, change one field and hand it back, so they can wrap
        // a plain call, or each other, inside push_back.
        Entry withArp (Entry e) { e.arp = true; return e; }
        Entry halfSpeed (Entry e) { e.tempoMultiplier = 0; return e; }
        Entry rising (Entry e) { e.sketch.crescendo = true; return e; }

        // In the step text a space parts the beats and "|" the bars: "Ax xx Ax xx | Ax xx Ax Ag"
        // is two bars of four beats. A bar has as many tokens as its signature has beats, three in
        // the waltz and six in sixEight. The style's -12 goes to every preset here; the other
        // categories leave transpose at 0.
        void addBass (std::vector<Entry>& out)
        {
            const Style s { { 112, 90, 62 }, 60, -12 };
            const char* c = "Bass";
            out.push_back (plain (c, s, "Bass Root Eighths", fourFour, 2, "Ax xx Ax xx | Ax xx Ax Ag", 70));
            out.push_back (plain (c, s, "Bass Offbeat Pump", fourFour, 1, "-A -A -A -A", 45));
            out.push_back (plain (c, s, "Bass Sixteenth Drive", fourFour, 2, "Axxx xgxx Axxx xgxx | Axxx xgxx Axxx AxAx", 55));
            out.push_back (plain (c, s, "Bass Syncopated Funk", fourFour, 2, "A-xg -xA- x-gA -x-x | A-xg -xA- xA-- A-xg", 40, 12));
            out.push_back (plain (c, s, "Bass Gallop", fourFour, 1, "A-xx A-xx A-xx Axxx", 50));
            out.push_back (plain (c, s, "Bass Dotted Pulse", fourFour, 2, "A--x --x- -x-- A-x- | A--x --x- -x-- x-A-", 65));
            out.push_back (plain (c, s, "Bass Legato Quarters", fourFour, 2, "A x x x | A x A x", 100));
            out.push_back (plain (c, s, "Bass Triplet Shuffle", fourFour, 1, "A-x x-x A-x x-g", 60));
            out.push_back (plain (c, s, "Bass Reggae Skank", fourFour, 2, ". -A A- x- | . -A A-x- x", 55));
            out.push_back (plain (c, s, "Bass Waltz Roots", threeFour, 4, "A x x | A x g | A x x | Ax x x", 70));
            out.push_back (plain (c, s, "Bass Rolling Six", sixEight, 2, "A x x Ax x g | A x x A xx x", 60));
        }

        // Gate 100 applies unless a preset passes its own, as "Pad Trance Gate" does with 55.
        void addPad (std::vector<Entry>& out)
        {
            const Style s { { 78, 66, 52 }, 100 };
            const char* c = "Pad";
            out.push_back (plain (c, s, "Pad Sustained Quarters", fourFour, 1, "A x x x"));
            out.push_back (rising (plain (c, s, "Pad Breathing Swell", fourFour, 4, "A~x x~x x~x x~x")));
            out.push_back (plain (c, s, "Pad Soft Eighth Pulse", fourFour, 1, "xg xg xg xg", 85));
            out.push_back (plain (c, s, "Pad Beats Two and Four", fourFour, 1, ". A~x . x~x"));
            out.push_back (plain (c, s, "Pad Triplet Shimmer", fourFour, 1, "xgg xgg xgg xgg", 80));
            out.push_back (plain (c, s, "Pad Ambient Drift", fourFour, 4, "A~x~x~x . . . | x~x~x~x . . x | . . A~x~x~x . | x~x . . ."));
            out.push_back (plain (c, s, "Pad Slow Syncopation", fourFour, 2, "A~x -x x~x . | A~x -x . x"));
            out.push_back (plain (c, s, "Pad Trance Gate", fourFour, 1, "Aggg xggg xggg xggg", 55));
            out.push_back (plain (c, s, "Pad Hymn Waltz", threeFour, 4, "A x x | A x x | A x x | A~x x x"));
            out.push_back (plain (c, s, "Pad Lullaby Six", sixEight, 2, "A~x x x x~x x x | A~x x x x~x x g"));
        }

        // The first bar of "Lead Seven Drive" has its accents on beats 1, 3 and 5, the 2 + 2 + 3
        // grouping that beatGroups gives for sevenEight.
        void addLead (std::vector<Entry>& out)
        {
            const Style s { { 115, 92, 64 }, 55 };
            const char* c = "Lead";
            out.push_back (plain (c, s, "Lead Sixteenth Run", fourFour, 1, "Axxx xxxx Axxx xxxx", 50));
            out.push_back (plain (c, s, "Lead Staccato Stabs", fourFour, 2, "A . -x A | . A -x x-", 20));
            out.push_back (plain (c, s, "Lead Triplet Flurry", fourFour, 1, "Axx Axx Axxxxx Axx", 50));
            out.push_back (plain (c, s, "Lead Call and Answer", fourFour, 2, "Axxx Ax A- . | . . x-x- A"));
            out.push_back (plain (c, s, "Lead Syncopated Hook", fourFour, 1, "A-xA -xA- x-A- A-x-", 45, 10));
            out.push_back (plain (c, s, "Lead Legato Line", fourFour, 2, "A~x x~x A~x x~x | A~x~x x~x A~x x", 100));
            out.push_back (plain (c, s, "Lead Trill Bursts", fourFour, 2, "A x x AxAxAxAx | A x- A AxAxAxAx", 70));
            out.push_back (plain (c, s, "Lead Swing Riff", fourFour, 1, "Ax xA -x Ax", 60, 35));
            out.push_back (plain (c, s, "Lead Odd Hook Five", fiveFour, 2, "Axx x- Ax x A | Axx x- Ax A- x"));
            out.push_back (plain (c, s, "Lead Seven Drive", sevenEight, 2, "Ax x Ax x Ax x x | Ax x Ax x Axxx x A"));
        }

        // The arp flag comes from withArp, since plain has no argument for it; writePattern copies
        // it into the arp parameter. A preset left unwrapped is written with the arp off.
        void addKeys (std::vector<Entry>& out)
        {
            const Style s { { 105, 84, 60 }, 40 };
            const char* c = "Keys";
            out.push_back (plain (c, s, "Keys Offbeat Skank", fourFour, 1, "-A -A -A -A", 25));
            out.push_back (plain (c, s, "Keys Quarter Stabs", fourFour, 1, "A x A x", 30));
            out.push_back (plain (c, s, "Keys Charleston", fourFour, 2, "A -x . . | A -x . x"));
            out.push_back (withArp (plain (c, s, "Keys Broken Chord Arp", fourFour, 1, "Axxx xxxx Axxx xxxx", 60)));
            out.push_back (plain (c, s, "Keys Gospel Triplets", fourFour, 1, "A-x x-x A-x x-x", 55));
            out.push_back (plain (c, s, "Keys House Stabs", fourFour, 1, "A- -x -A x-", 35, 15));
            out.push_back (withArp (plain (c, s, "Keys Ballad Arpeggio", fourFour, 2, "Axgx xgxg Axgx xgxg | Axgx xgxg Axgx A", 90)));
            out.push_back (plain (c, s, "Keys Montuno", fourFour, 2, "A-xA -xA- x-xA -xA- | x-xA -xA- x-xA -x-x", 35));
            out.push_back (plain (c, s, "Keys Waltz Comping", threeFour, 4, "A@60 g g | A@60 x g | A@60 g g | A@60 x x", 30));
            out.push_back (withArp (plain (c, s, "Keys Arpeggio Six", sixEight, 2, "Ax xx xx Ax xx xx", 60)));
        }

        // Tokens in one bar may differ in length without changing the beat count. The last bar of
        // "Drums Fill Builder" goes from four characters a beat to eight, "Axxx Axxx AxAxAxAx
        // AAAAAAAA", and is still four beats.
        void addDrums (std::vector<Entry>& out)
        {
            const Style s { { 120, 92, 50 }, 30 };
            const char* c = "Drums";
            out.push_back (plain (c, s, "Drums Four on the Floor", fourFour, 1, "A A A A", 25));
            out.push_back (plain (c, s, "Drums Eighth Hats", fourFour, 1, "Ag xg Ag xg", 25));
            out.push_back (plain (c, s, "Drums Sixteenth Hats", fourFour, 1, "Agxg xgxg Agxg xgxg", 20));
            out.push_back (plain (c, s, "Drums Backbeat", fourFour, 1, "x A x A"));
            out.push_back (plain (c, s, "Drums Breakbeat", fourFour, 2, "A-xg -gA- -xA- x-Ag | A-xg -gA- -xA- AxAx", 30, 8));
            out.push_back (plain (c, s, "Drums Shuffle Groove", fourFour, 1, "A-g x-g A-g x-g"));
            out.push_back (plain (c, s, "Drums Half-Time", fourFour, 2, "A . . g | . . A ."));
            out.push_back (plain (c, s, "Drums Fill Builder", fourFour, 4, "Ag xg Ag xg | Ag xg Ag xg | Ag xg Ag xg | Axxx Axxx AxAxAxAx AAAAAAAA", 25));
            out.push_back (plain (c, s, "Drums Six Groove", sixEight, 2, "Ag x x Ag x g | Ag x x Ag xx xx"));
            out.push_back (plain (c, s, "Drums Seven Groove", sevenEight, 2, "A x A x A x x | A x A x Ax xx xx"));
        }

        // The multiplier 0 that halfSpeed sets is a real setting, not a missing one; presets left
        // unwrapped keep the Entry's 1.
        void addSynth (std::vector<Entry>& out)
        {
            const Style s { { 110, 88, 60 }, 45 };
            const char* c = "Synth";
            out.push_back (plain (c, s, "Synth Trance Gate", fourFour, 1, "AxAx xxxx AxAx xxxx"));
            out.push_back (plain (c, s, "Synth Acid Sixteenths", fourFour, 2, "Ax~xA x-Ax xxA- A~xx | Ax~xA x-Ax A-xA -xAx", 50));
            out.push_back (plain (c, s, "Synth Pluck Sequence", fourFour, 1, "Ax -x Ax x-", 25));
            out.push_back (withArp (plain (c, s, "Synth Arp Sixteenths", fourFour, 1, "Axxx xxxx Axxx xxxx", 50)));
            out.push_back (plain (c, s, "Synth Offbeat Pluck", fourFour, 1, "-A -A -A -A", 20));
            out.push_back (plain (c, s, "Synth Five in Sixteen", fourFour, 1, "A--x --x- -x-- x---", 40));
            out.push_back (plain (c, s, "Synth Stutter", fourFour, 2, "Axxx x- AxxxAxxx x- | Axxx x- Axxx AAAAAAAA"));
            out.push_back (halfSpeed (plain (c, s, "Synth Half-Speed Chords", fourFour, 1, "A x~x . x", 90)));
        }

        /** How the beats of each signature group: the accents fall on each group's first beat. */
        std::vector<int> beatGroups (int signature)
        {
            // The groups of a signature must add up to its beats, since groupedBar makes one token
            // for each: 2 + 2 + 3 is 7 for sevenEight. An index without a case, as fifteenEight
            // is, gets fifteen beats, so a new signature of another length needs its own case.
            switch (signature)
            {
                case fourFour:      return { 2, 2 };
                case threeFour:     return { 3 };
                case fiveFour:      return { 3, 2 };
                case fiveEight:     return { 3, 2 };
                case sixEight:      return { 3, 3 };
                case sevenEight:    return { 2, 2, 3 };
                case nineEight:     return { 2, 2, 2, 3 };
                case tenEight:      return { 3, 3, 2, 2 };
                case elevenEight:   return { 3, 3, 3, 2 };
                case thirteenEight: return { 3, 3, 3, 2, 2 };
                default:            return { 3, 3, 3, 3, 3 };
            }
        }

        /** The steps of one bar: `first` on each group's first beat, `other` elsewhere. */
        juce::String groupedBar (int signature, const juce::String& first, const juce::String& other)
        {
            // For sevenEight with "A" and "x" the groups 2, 2, 3 give "A x A x A x x": one bar,
            // without a bar line.
            juce::StringArray tokens;
            for (int group : beatGroups (signature))
                for (int beat = 0; beat < group; ++beat)
                    tokens.add (beat == 0 ? first : other);
            return tokens.joinIntoString (" ");
        }

        void addShortStrings (std::vector<Entry>& out)
        {
            const Levels levels { 110, 84, 60 };
            for (int signature = 0; signature < SequenceState::numTimeSignatures; ++signature)
            {
                const auto ts = SequenceState::timeSignatures[signature];
                const auto label = SequenceState::getTimeSignatureNames()[signature];
                // A beat of x/4 is a quarter note, of x/8 an eighth: the same figure needs
                // twice the hits in a quarter.
                const bool quarters = ts.denominator == 4;
                // 7/8 gets two bars, 9/8 only one. The step text is one bar long in both cases;
                // this number alone tells the sketch of a second.
                const int bars = ts.numerator <= 7 ? 2 : 1;

                struct Figure { const char* name; juce::String first, other; int gate; bool crescendo; };
                // "Staccato Pulse" becomes "Ax xg xg" in 3/4 and "A x x A x" in 5/8. A new figure
                // needs both spellings, the quarter one with two characters for each one of the
                // eighth.
                const Figure figures[] = {
                    { "Staccato Pulse", quarters ? "Ax" : "A", quarters ? "xg" : "x", 35, false },
                    { "Spiccato Sixteenths", quarters ? "Axgx" : "Ag", quarters ? "xgxg" : "xg", 22, false },
                    { "Galloping Ostinato", quarters ? "Ax" : "A", quarters ? "x-xx" : "gx", 40, false },
                    { "Tremolo Crescendo", quarters ? "Axxxxxxx" : "Axxx", quarters ? "xxxxxxxx" : "xxxx", 60, true },
                    { "Accent Stabs", quarters ? "A-" : "A", ".", 25, false },
                };

                for (const auto& figure : figures)
                {
                    Entry e;
                    e.name = juce::String (figure.name) + " (" + label + ")";
                    // The shown name keeps its slash, but in a file name it would open a folder:
                    // "Staccato Pulse (7/8)" is stored as "Staccato Pulse (7-8)".
                    e.fileStem = e.name.replaceCharacter ('/', '-');
                    e.folder = juce::String (timeSignatureCategory) + "/" + timeSignatureFolder (signature);
                    e.category = timeSignatureCategory;
                    e.fromGui = juce::String (signature);
                    e.sketch.steps = groupedBar (signature, figure.first, figure.other);
                    e.sketch.timeSigIdx = signature;
                    e.sketch.bars = bars;
                    e.sketch.gate = figure.gate;
                    e.sketch.levels = levels;
                    e.sketch.crescendo = figure.crescendo;
                    out.push_back (e);
                }
            }
        }
    }

    juce::String timeSignatureFolder (int timeSigIdx)
    {
        return juce::String (timeSignatureCategory) + " ("
             + SequenceState::getTimeSignatureNames()[timeSigIdx].replaceCharacter ('/', '-') + ")";
    }

    const std::vector<Entry>& all()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid. The calls below set the order in which the presets are written. No two entries
        // may share both folder and file stem, as they would name the same file.
        static const std::vector<Entry> entries = []
        {
            std::vector<Entry> list;
            addBass (list);
            addPad (list);
            addLead (list);
            addKeys (list);
            addShortStrings (list);
            addDrums (list);
            addSynth (list);
            return list;
        }();
        return entries;
    }
}
