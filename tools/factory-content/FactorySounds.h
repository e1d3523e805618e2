#pragma once
#include <juce_core/juce_core.h>
#include <vector>

/** The internal sampler's factory sounds: each factory sample with a few envelopes and gains. */
namespace FactorySounds
{
    struct Entry
    {
        juce::String name;
        int sample;          // index into the sampler's built-in samples
        float attack;        // seconds
        float decay;         // seconds; the sampler's decay control sets the release too
        float gainDb;
    };

    const std::vector<Entry>& all();
}
