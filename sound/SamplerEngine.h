#pragma once
#include "SamplerSynthesiser.h"
#include "SamplerVoice.h"
#include "base/serializing/Reflector.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The internal sampler: one sample played across the keyboard by a 16-voice
    synthesiser, with its envelope, gain and transpose, and the listeners (the
    sampler page) it tells about every change on the message thread. */
class SamplerEngine
{
public:
    /** Told about the engine's changes, always on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sampleLoaded (SamplerEngine* engine, const juce::File& sample) = 0;
        virtual void envelopeChanged (SamplerEngine* engine) = 0;
        virtual void sampleCleared (SamplerEngine* engine) = 0;
        virtual void gainChanged (SamplerEngine* engine, float gainDb) = 0;
        virtual void transposeChanged (SamplerEngine* engine, int semitones) = 0;
    };

    /** Loads nothing here: the default sample is loaded by a call posted to the message thread. */
    explicit SamplerEngine (juce::File defaultSample = getDefaultSampleFile());
    ~SamplerEngine();

    /** The sample a new sampler starts with, below the factory preset root. */
    static juce::File getDefaultSampleFile();
    static juce::File getDefaultSampleFileIn (const juce::File& factoryRoot);

    /** The factory samples whose names bring their own envelope (attack, decay, release). */
    struct BuiltInSample { const char* fileName; float attack, decay, release; };
    static const BuiltInSample builtInSamples[3];
    static constexpr const char* defaultSampleFolder = "Samples";

    /** Loads a sample as a restored state names it, with the envelope as it stands: a
        damaged file keeps the sound we have but becomes the current file, so that the
        state still names it. */
    void loadSample (const juce::File& file);

    /** Loads a sample the user chose, which takes the envelope a built-in sample's name
        brings: a file with no audio we can play is refused (false) and nothing changes,
        neither the sound nor the current file nor the envelope. */
    bool chooseSample (const juce::File& file);
    void reset();

    void setAttack (float seconds);
    void setDecay (float seconds);
    void setRelease (float seconds);
    void setGainDb (float decibels);
    void setTranspose (int semitones);

    void applyEnvelopeToVoices();
    void applyEnvelopeForSampleName();

    /** Audio thread: renders one block from the MIDI. */
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    void reflect (ZB::Reflector& reflector);

    /** Loads a sound preset's settings, as a restored state. Message thread. */
    void loadSound (ZB::Reflector& reflector);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    float getAttack() const noexcept { return attack; }
    float getDecay() const noexcept { return decay; }
    float getSustain() const noexcept { return sustain; }
    float getRelease() const noexcept { return release; }
    float getGainDb() const noexcept { return gainDb.load (std::memory_order_relaxed); }
    int getTranspose() const noexcept { return transpose; }
    juce::File getCurrentFile() const;
    juce::Synthesiser& getSynthesiser() noexcept { return *synthesiser; }
    const juce::AudioFormatManager& getFormatManager() const noexcept { return formatManager; }
    int getNumVoices() const noexcept { return numVoices; }

    /** Two settings are equal when they differ by at most 2^-23 of the smaller magnitude. */
    static bool settingsEqual (float a, float b) noexcept;

private:
    enum class Notice { sampleLoaded, envelopeChanged, sampleCleared, gainChanged, transposeChanged };

    /** Where a sample comes from: a restored state (its envelope stays), a new sampler's
        first sample, or the user's choice (both take the envelope a built-in name brings). */
    enum class Origin { restored, firstSample, chosen };

    /** Decodes and installs the file; a chosen one without audio is refused before anything
        changes. Returns whether the file's sound was installed. */
    bool load (const juce::File& file, Origin origin);
    /** Sets one envelope time (and `sameTime`, when given, to the same value); the voices
        and listeners hear of it once. A time equal to the current one changes nothing. */
    void setEnvelopeTime (float& time, float seconds, float* sameTime);
    void notify (Notice notice);
    void deliver (Notice notice);
    void postToMessageThread (std::function<void (SamplerEngine&)> call);
    void replaceSounds (QMSamplerSound::Ptr newSound);
    /** Under the lock: no sample any more, and no load still decoding installs one. */
    void clearSample();
    void releaseRetiredSounds();
    void renderSounding (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** The gain setting as a factor, worked out again only when the setting moved. */
    float currentGainFactor() noexcept
    {
        const auto decibels = gainDb.load (std::memory_order_relaxed);
        return hasGainFactor && decibels == gainFactorDb ? gainFactor : newGainFactor (decibels);
    }
    float newGainFactor (float decibels) noexcept;

    std::unique_ptr<SamplerSynthesiser> synthesiser;
    juce::AudioFormatManager formatManager;
    juce::File currentFile;
    float attack = 0.01f;
    float decay = 0.09f;
    float sustain = 1.0f;
    float release = 0.09f;
    int numVoices = 16;
    std::atomic<float> gainDb { 0.0f };
    float previousGain = 0.0f;
    bool hasPreviousGain = false;
    float gainFactorDb = 0.0f, gainFactor = 1.0f; // the last gain setting rendered and its factor
    bool hasGainFactor = false;
    int transpose = 0;
    int loadGeneration = 0; // under the lock: which load may install its sound
    bool settingsRestored = false; // under the lock: a state has set the envelope
    juce::ListenerList<Listener> listeners;
    juce::CriticalSection lock;

    const juce::File defaultSampleFile;

    // Sounds taken out of the synthesiser stay referenced here until no voice
    // holds them, so the last reference is never dropped on the audio thread.
    std::vector<juce::SynthesiserSound::Ptr> retiredSounds;

    // Posted calls reach the engine through this anchor, cleared when the engine goes.
    struct Anchor
    {
        juce::CriticalSection lock;
        SamplerEngine* engine = nullptr;
    };
    std::shared_ptr<Anchor> anchor = std::make_shared<Anchor>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerEngine)
};
