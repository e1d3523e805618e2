#pragma once
#include "SamplerSound.h"
#include "SamplerVoice.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>

/** The framework synthesiser with its own lock and its sounds reachable, so the
    engine can change voices and sounds without racing the rendering, a voice
    stealer that keeps the framework's choice without touching the heap, and a
    render pass that leaves out the voices with nothing to do. */
class SamplerSynthesiser : public juce::Synthesiser
{
public:
    /** The voices we can sort on the stack; more than this falls back to the framework. */
    static constexpr int maxStealableVoices = 64;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Audio thread: true when no voice holds a note and each has shown itself idle
        since, so a block without MIDI would render nothing; such a block may be skipped.
        Any note-on makes it false until a block renders every voice idle again. */
    bool isQuiet() const noexcept { return quiet.load (std::memory_order_relaxed); }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

    /** True when a voice holds this note (the caller holds getLock()). */
    bool isPlayingNote (int midiNoteNumber) const noexcept;

    /** Calls fn (QMSamplerSound&) for every sampler sound; the caller holds getLock(). */
    template <typename Fn>
    void forEachSamplerSound (Fn&& fn)
    {
        for (auto* sound : sounds)
            if (auto* samplerSound = dynamic_cast<QMSamplerSound*> (sound))
                fn (*samplerSound);
    }

protected:
    /** Renders the voices that hold a note; a sampler voice waiting silently for its sample's
        end is moved on directly when it can be. A voice without a note is called once after
        its note ends (it then shows the waveform view that it is idle) and skipped from then
        on, until it starts a note again: that call would only repeat what it showed. */
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    /** A note-off for a note that no voice holds changes nothing and is passed over;
        the step engine ends each hit with a sweep of such note-offs. */
    void handleMidiEvent (const juce::MidiMessage& message) override;

    // The framework's stealer empties (and so frees) its candidate list at every
    // call, which would allocate on the audio thread; this one picks the same voice.
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

private:
    // Per voice slot: the voice that was rendered while idle and has held no note since
    // (only touched while rendering, with the lock held). Keyed by the voice itself, so a
    // changed voice list never skips a voice that has not shown itself idle.
    std::array<const juce::SynthesiserVoice*, maxStealableVoices> shownIdle {};

    // Per voice slot: the voice as a sampler voice (or none), looked up once per voice.
    struct SamplerSlot { const juce::SynthesiserVoice* voice = nullptr; QMSamplerVoice* sampler = nullptr; };
    std::array<SamplerSlot, maxStealableVoices> samplerSlots {};
    std::atomic<bool> quiet { false };
};
