#pragma once
#include "SamplerSound.h"
#include <juce_audio_basics/juce_audio_basics.h>

/** The framework synthesiser with its own lock and its sounds reachable, so the
    engine can change voices and sounds without racing the rendering, and a voice
    stealer that keeps the framework's choice without touching the heap. */
class SamplerSynthesiser : public juce::Synthesiser
{
public:
    /** The voices we can sort on the stack; more than this falls back to the framework. */
    static constexpr int maxStealableVoices = 64;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Calls fn (QMSamplerSound&) for every sampler sound; the caller holds getLock(). */
    template <typename Fn>
    void forEachSamplerSound (Fn&& fn)
    {
        for (auto* sound : sounds)
            if (auto* samplerSound = dynamic_cast<QMSamplerSound*> (sound))
                fn (*samplerSound);
    }

protected:
    // The framework's stealer empties (and so frees) its candidate list at every
    // call, which would allocate on the audio thread; this one picks the same voice.
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;
};
