/*
 * Drives a SamplerProcessor directly, with no host or audio device: a test loads a sample through
 * the engine, calls render with timed MIDI messages, then looks at the returned audio and at the
 * synthesiser's voices. One processor lives for the whole test, so held notes, transpose and pitch
 * wheel carry over from one render call to the next, while event offsets start again at 0.
 * Recorder attaches to the same engine and logs its callbacks in order of arrival.
 */
#pragma once
#include "SampleFiles.h"
#include "sound/SamplerProcessor.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>
#include <vector>

// Shared set-up of the sampler tests: a prepared sampler without a default
// sample, sample files in a temporary folder, block rendering and a listener
// that records what it was told.
namespace SamplerTestKit
{
    // Stays registered for its whole lifetime and keeps the engine by reference, so the engine has
    // to outlive it. A Recorder local to a fixture test meets this, as it is destroyed before the
    // fixture's sampler.
    struct Recorder : SamplerEngine::Listener
    {
        explicit Recorder (SamplerEngine& e) : engine (e) { engine.addListener (this); }
        ~Recorder() override { engine.removeListener (this); }

        void sampleLoaded (SamplerEngine* e, const juce::File& f) override { if (e == &engine) { events.push_back ("loaded"); files.push_back (f); check(); } }
        void envelopeChanged (SamplerEngine* e) override                   { if (e == &engine) { events.push_back ("envelope"); check(); } }
        void sampleCleared (SamplerEngine* e) override                     { if (e == &engine) { events.push_back ("cleared"); check(); } }
        void gainChanged (SamplerEngine* e, float db) override             { if (e == &engine) { events.push_back ("gain"); gains.push_back (db); check(); } }
        void transposeChanged (SamplerEngine* e, int t) override           { if (e == &engine) { events.push_back ("transpose"); transposes.push_back (t); check(); } }

        // Tallies callbacks that arrive on another thread. clear() leaves this tally alone, so it
        // covers the recorder's whole life.
        void check() { if (! juce::MessageManager::getInstance()->isThisTheMessageThread()) ++offMessageThread; }
        int count (const std::string& name) const { return (int) std::count (events.begin(), events.end(), name); }
        void clear() { events.clear(); files.clear(); gains.clear(); transposes.clear(); }

        SamplerEngine& engine;
        std::vector<std::string> events;
        std::vector<juce::File> files;
        std::vector<float> gains;
        std::vector<int> transposes;
        int offMessageThread = 0;
    };

    struct SamplerFixture : ::testing::Test
    {
        static constexpr double rate = 48000.0;

        SamplerFixture()
        {
            sampler.setPlayConfigDetails (0, 2, rate, 512);
            sampler.prepareToPlay (rate, 512);
            TestHelpers::runMessageLoop (1); // the posted start-up load of the (missing) default sample
        }

        SamplerEngine& engine() { return sampler.getEngine(); }

        juce::File file (const juce::String& name, const juce::AudioBuffer<float>& audio, double fileRate = rate)
        {
            return SampleFiles::write (folder.getChildFile (name), audio, fileRate);
        }

        /** Loads a mono constant-1.0 sample of the given length (frames). */
        juce::File loadConstant (int frames = 96000, double fileRate = rate, const juce::String& name = "one.wav")
        {
            auto f = file (name, SampleFiles::constant (1, frames, 1.0f), fileRate);
            engine().loadSample (f);
            return f;
        }

        /** Renders numSamples in blocks of blockSize; events are (sample offset, message). */
        juce::AudioBuffer<float> render (int numSamples, std::vector<std::pair<int, juce::MidiMessage>> events = {},
                                         int blockSize = 512, int channels = 2)
        {
            juce::AudioBuffer<float> out (channels, numSamples);
            out.clear();
            // An event goes to the block whose range holds its offset: with blocks of 512, offset
            // 1034 lands in the third block at 10. The last block may be shorter, and events at or
            // past numSamples are not sent. Events with equal offsets keep their order from the
            // vector, because MidiBuffer inserts after those already there.
            for (int start = 0; start < numSamples; start += blockSize)
            {
                const int n = juce::jmin (blockSize, numSamples - start);
                juce::AudioBuffer<float> block (channels, n);
                juce::MidiBuffer midi;
                for (auto& [at, message] : events)
                    if (at >= start && at < start + n)
                        midi.addEvent (message, at - start);
                sampler.processBlock (block, midi);
                for (int c = 0; c < channels; ++c)
                    out.copyFrom (c, start, block, c, 0, n);
            }
            return out;
        }

        static juce::MidiMessage on (int note, float velocity = 1.0f) { return juce::MidiMessage::noteOn (1, note, velocity); }
        static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

        QMSamplerVoice* voice (int index) { return dynamic_cast<QMSamplerVoice*> (engine().getSynthesiser().getVoice (index)); }
        // A voice counts until it is freed, so a released note that has already faded to silence
        // can still be included.
        int activeVoices()
        {
            int n = 0;
            for (int i = 0; i < engine().getSynthesiser().getNumVoices(); ++i)
                n += engine().getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
            return n;
        }
        // Returns the active voice with the lowest index, or null if none is active. It identifies
        // a particular note only while no earlier one is still sounding or releasing.
        QMSamplerVoice* firstActiveVoice()
        {
            for (int i = 0; i < engine().getSynthesiser().getNumVoices(); ++i)
                if (engine().getSynthesiser().getVoice (i)->isVoiceActive())
                    return voice (i);
            return nullptr;
        }

        // Declared before sampler, so the folder is set up first and the sampler is destroyed
        // before this member.
        juce::File folder = TestHelpers::makeTempFolder ("sampler");
        SamplerProcessor sampler { juce::File() };
    };
}
