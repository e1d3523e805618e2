#include "SamplerSynthesiser.h"
#include <utility>
#include <array>

juce::SynthesiserVoice* SamplerSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                                              int midiChannel, int midiNoteNumber) const
{
    if (voices.size() > maxStealableVoices)
        return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);

    std::array<juce::SynthesiserVoice*, maxStealableVoices> candidates {};
    int count = 0;

    // The lowest and highest notes still held (not released) are kept as long as possible.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        candidates[(size_t) count++] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (count == 0)
        return nullptr;

    // Oldest first (an insertion sort: a few voices, and no scratch memory).
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && candidates[(size_t) j]->wasStartedBefore (*candidates[(size_t) j - 1]); --j)
            std::swap (candidates[(size_t) j], candidates[(size_t) j - 1]);

    // With a single held note, only the lowest is protected.
    if (top == low)
        top = nullptr;

    const auto first = [&] (auto&& accept) -> juce::SynthesiserVoice*
    {
        for (int i = 0; i < count; ++i)
            if (accept (candidates[(size_t) i]))
                return candidates[(size_t) i];
        return nullptr;
    };

    const auto unprotected = [&] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    if (auto* v = first ([&] (auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = first ([&] (auto* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;
    if (auto* v = first ([&] (auto* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v;
    if (auto* v = first (unprotected))
        return v;

    return top != nullptr ? top : low;
}
