#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>

/** The internal sampler's one sound: a whole audio file decoded into memory,
    with the tuning data its voices read while they play. */
class QMSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<QMSamplerSound>;

    /** Decodes the whole file now. A reader that reports no samples, no sample
        rate or no channels gives a sound without data, which starts no voice. */
    explicit QMSamplerSound (juce::AudioFormatReader& source);

    /** Takes audio already decoded (length frames plus the guard frames, at the given rate);
        without data the sound starts no voice. */
    QMSamplerSound (std::unique_ptr<juce::AudioBuffer<float>> decoded, int lengthInFrames, double sampleRate);
    ~QMSamplerSound() override;

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

    bool hasData() const noexcept { return data != nullptr; }
    const juce::AudioBuffer<float>* getAudioData() const noexcept { return data.get(); }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    int getLength() const noexcept { return length; }
    int getMidiRootNote() const noexcept { return midiRootNote; }

    float getStart() const noexcept { return start; }
    float getEnd() const noexcept { return end; }
    float getLoopStart() const noexcept { return loopStart; }
    float getLoopEnd() const noexcept { return loopEnd; }
    bool isLooping() const noexcept { return loop; }

    /** Written by the engine from any thread; voices read it at every block. */
    void setTranspose (int semitones) noexcept { transpose.store (semitones, std::memory_order_relaxed); }
    int getTranspose() const noexcept { return transpose.load (std::memory_order_relaxed); }

    /** The last bend-wheel value (0..16383, 8192 at rest), set at the start of a block. */
    void setWheelValue (int value) noexcept { wheelValue.store (value, std::memory_order_relaxed); }
    int getWheelValue() const noexcept { return wheelValue.load (std::memory_order_relaxed); }

    /** The longest sample we decode (frames); a header claiming more is treated as damaged. */
    static constexpr juce::int64 maxFrames = (juce::int64) 1 << 27;

    /** Frames the voices may read past the end, so interpolation needs no bounds test. */
    static constexpr int guardFrames = 4;

private:
    std::unique_ptr<juce::AudioBuffer<float>> data;
    double sourceSampleRate = 0.0;
    juce::BigInteger midiNotes;
    int length = 0;
    int midiRootNote = 60;
    float start = 0.0f, end = 1.0f, loopStart = 0.0f, loopEnd = 1.0f;
    std::atomic<int> transpose { 0 };
    bool loop = false;
    std::atomic<int> wheelValue { 8192 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMSamplerSound)
};
