#pragma once
#include "PatternSketch.h"
#include <vector>

/** The factory pattern presets: what each is called, where it lives and what it plays. */
namespace FactoryPatterns
{
    /** One factory pattern preset. */
    struct Entry
    {
        juce::String name;
        /** Below the factory pattern folder: the category folder, and for the time-signature
            groups of a category its sub-folder ("Short Strings/Short Strings (7-8)"). */
        juce::String folder;
        /** The file's name without extension; differs from the name only by "/" -> "-". */
        juce::String fileStem;
        juce::String category;
        /** What the dice reads: "0" the preset may seed a roll in any time signature; the
            index of its own time signature: a roll in that signature redraws its steps. */
        juce::String fromGui;
        PatternSketch sketch;
        bool arp = false;
        int tempoMultiplier = 1;   // 0 half, 1 normal, 2 double speed
        int transpose = 0;
        int velocity = 75;
    };

    /** The category whose presets come in one sub-folder per time signature. */
    inline constexpr const char* timeSignatureCategory = "Short Strings";

    /** Every factory pattern preset, category by category. */
    const std::vector<Entry>& all();

    /** "Short Strings (7-8)": the sub-folder of a time signature, named as the dice looks it up. */
    juce::String timeSignatureFolder (int timeSigIdx);
}
