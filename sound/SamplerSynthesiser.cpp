#include "SamplerSynthesiser.h"
#include <utility>
#include <array>

void SamplerSynthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int count = voices.size();
    if (count > maxStealableVoices)
    {
        juce::Synthesiser::renderVoices (buffer, startSample, numSamples);
        return;
    }

    // A voice that holds a note may end it while it renders: it shows itself idle at the
    // next pass, so the pass is quiet only when none held a note as it began.
    bool allShown = true;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = voices.getUnchecked (i);
        auto& shown = shownIdle[(size_t) i];

        if (voice->getCurrentlyPlayingNote() >= 0)
        {
            shown = nullptr;
            allShown = false;

            auto& slot = samplerSlots[(size_t) i];
            if (slot.voice != voice)
                slot = { voice, dynamic_cast<QMSamplerVoice*> (voice) };

            if (slot.sampler != nullptr && slot.sampler->passSilently (numSamples))
                continue;
        }
        else if (shown == voice)
        {
            continue;
        }
        else
        {
            shown = voice;
        }

        voice->renderNextBlock (buffer, startSample, numSamples);
    }

    if (quiet.load (std::memory_order_relaxed) != allShown)
        quiet.store (allShown);
}

void SamplerSynthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isNoteOff() && ! isPlayingNote (message.getNoteNumber()))
        return;

    juce::Synthesiser::handleMidiEvent (message);
}

bool SamplerSynthesiser::isPlayingNote (int midiNoteNumber) const noexcept
{
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return true;
    return false;
}

void SamplerSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    juce::Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);

    // After the voice has started (and the lock is given back), so that a render pass
    // that found every voice idle before it cannot mark the synthesiser quiet after it.
    quiet.store (false);
}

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
