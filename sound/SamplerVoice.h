#pragma once
#include "SamplerSound.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

/** One of the sampler's voices: plays a QMSamplerSound relative to its root
    note with linear interpolation, an ADSR envelope, velocity, transpose and
    bend, and publishes its position and envelope level for the waveform view. */
class QMSamplerVoice : public juce::SynthesiserVoice
{
public:
    QMSamplerVoice();
    ~QMSamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Called by the engine (with the synthesiser's lock held): the next note starts
        with these values and a sounding note changes its rates at once. */
    void setEnvelope (const juce::ADSR::Parameters& parameters);
    const juce::ADSR::Parameters& getEnvelopeParameters() const noexcept { return envelopeParameters; }

    /** Read position as a fraction of the sound's length; 0 without a sound. */
    float getPlayPosition() const noexcept { return playPosition.load (std::memory_order_relaxed); }
    /** Envelope value of the last rendered sample; 0 without a sound. */
    float getEnvelopeLevel() const noexcept { return envelopeLevel.load (std::memory_order_relaxed); }

    double getSourceSamplePosition() const noexcept { return sourceSamplePosition; }
    double getSpeedRatio() const noexcept { return speedRatio; }

    /** Semitones of bend for a wheel value, to the nearest 1/1000 of a semitone. */
    static double bendSemitones (int wheelValue, double bendRange) noexcept;

    /** The read position after adding the ratio steps times, one addition after the other
        in double precision, worked out without taking every step. */
    static double advancePosition (double position, double ratio, int steps) noexcept;

    /** A released note whose envelope has ended, moved on by numSamples without rendering,
        when the whole stretch surely stays short of the sample's end and its speed has not
        changed; false (nothing done) when renderNextBlock must take the stretch. Lets the
        synthesiser pass over such a note for the price of a few additions. */
    bool passSilently (int numSamples) noexcept
    {
        if (! silentStretch.usable || ! ratioHolds (*startedSound))
            return false;

        // Inside the stretch every addition of the ratio rounds by the same step, so the
        // running sum over numSamples is the one multiplication, exactly.
        const double next = sourceSamplePosition + (double) numSamples * silentStretch.step;
        if (! (next < silentStretch.limit))
            return false;

        sourceSamplePosition = next;
        playPosition.store ((float) (next / silentStretch.length), std::memory_order_relaxed);
        return true;
    }

private:
    template <bool stereoSource, bool stereoOutput>
    void renderSpan (const QMSamplerSound&, juce::AudioBuffer<float>&, int startSample, int numSamples);

    /** Moves a note whose envelope has ended on by numSamples without a sound, up to its end. */
    void waitSilently (const QMSamplerSound&, int numSamples);

    void updateSpeedRatio (const QMSamplerSound&) noexcept;

    /** True when the speed ratio last computed still holds for the sound (the note and the
        file's rate do not change while a note plays). */
    bool ratioHolds (const QMSamplerSound& sound) const noexcept
    {
        return ratioWheel == sound.getWheelValue() && ratioTranspose == sound.getTranspose()
            && ratioOutputRate == getSampleRate();
    }

    /** The step by which every addition of ratio to a position from here up to binadeEnd
        rounds; false when the additions there must be taken one at a time. */
    static bool uniformStep (double position, double ratio, double& step, double& binadeEnd) noexcept;

    /** Sets the silent stretch up from the current read position, or leaves it unusable. */
    void startSilentStretch (const QMSamplerSound&) noexcept;

    // Samples worked out in one go; the end of the sample is tested once per stretch.
    static constexpr int stretchLength = 64;

    /** How many of the next steps (at most one stretch and at most remaining) surely stay
        before stopAt; 0 when the next steps must be tested one by one. */
    static int stepsBeforeStop (double position, double stopAt, double ratio, int remaining) noexcept;

    std::atomic<float> playPosition { 0.0f };
    std::atomic<float> envelopeLevel { 0.0f };
    juce::ADSR adsr;
    juce::ADSR::Parameters envelopeParameters;
    double sourceSamplePosition = 0.0;
    double speedRatio = 1.0;
    int playingNote = 0;
    float leftGain = 0.0f, rightGain = 0.0f;
    double bendRange = 2.0;

    // What the speed ratio was last computed from, so that it is recomputed only on change.
    int ratioNote = -1, ratioTranspose = 0, ratioWheel = -1;
    double ratioSourceRate = 0.0, ratioOutputRate = 0.0;

    // The sound started by the last note and its limits, worked out once per note.
    const QMSamplerSound* startedSound = nullptr;
    double stopPosition = 0.0;      // a read position at or past this ends (or loops) the note
    double restartPosition = 0.0;   // where a looping note goes on

    // A silent note's read position moves on by a fixed step while it stays below limit
    // (the sample's end or the next power of two, whichever comes first).
    struct SilentStretch
    {
        bool usable = false;
        double step = 0.0, limit = 0.0, length = 1.0;
    };
    SilentStretch silentStretch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMSamplerVoice)
};
