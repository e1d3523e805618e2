// A released sampler voice whose envelope has reached 0 waits silently for its sample's end
// without rendering that silence sample by sample. What the instrument plays must not change
// by a single bit: twenty seconds of one key on the default pattern, with the factory sample's
// name (and so its short envelope), hash to the same value as before the silent stretches
// were skipped. A deliberate change of the sound means new hashes here.
#include "HostingSupport.h"
#include "support/TestHelpers.h"
#include "engine/Processor.h"
#include "platform/PresetRoots.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace
{
    /** A 2.5 s stereo 16-bit file at 44.1 kHz with the first factory sample's name: a few
        decaying partials, slightly detuned between the channels. */
    juce::File writeFactorySample (const juce::File& factoryRoot)
    {
        constexpr double rate = 44100.0;
        const int frames = (int) (2.5 * rate);
        juce::AudioBuffer<float> audio (2, frames);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double detune = ch == 0 ? 0.9993 : 1.0007;
            for (int i = 0; i < frames; ++i)
            {
                const double t = i / rate;
                double v = 0.0;
                for (int partial = 1; partial <= 4; ++partial)
                    v += std::exp (-t * 1.5 * partial) / partial * std::sin (2.0 * juce::MathConstants<double>::pi * 261.6256 * partial * detune * t);
                audio.setSample (ch, i, (float) (0.5 * v * juce::jmin (1.0, t / 0.004)));
            }
        }

        const auto file = factoryRoot.getChildFile (SamplerEngine::defaultSampleFolder)
                              .getChildFile (SamplerEngine::builtInSamples[0].fileName);
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, frames))
            return {};
        return file;
    }

    /** 64-bit FNV-1a over the bit patterns of every output sample. */
    struct OutputHash
    {
        juce::uint64 value = 14695981039346656037ull;

        void add (const juce::AudioBuffer<float>& buffer)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    juce::uint32 bits;
                    const float sample = buffer.getSample (ch, i);
                    std::memcpy (&bits, &sample, sizeof (bits));
                    for (int b = 0; b < 4; ++b)
                    {
                        value ^= (bits >> (8 * b)) & 0xffu;
                        value *= 1099511628211ull;
                    }
                }
            }
        }
    };
}

TEST (SilentVoices, twentySecondsOfOneKeyPlayBitForBitAsBefore)
{
    const auto home = TestHelpers::makeTempFolder ("silent-voices");
    const auto factory = home.getChildFile ("factory");
    ASSERT_TRUE (writeFactorySample (factory).existsAsFile());
    const ZB::ScopedPresetRoots roots (factory, home.getChildFile ("user"));

    struct Case { int blockSize; int transpose; juce::uint64 expected; };
    const Case cases[] = {
        { 64, 0, 0x5d2e9658c77b36d4ull },
        { 512, 0, 0x1a5c301be156ed85ull },
        { 64, 7, 0x9015f5906cb7de72ull },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block " + std::to_string (c.blockSize) + ", transpose " + std::to_string (c.transpose));
        constexpr double rate = 48000.0;
        Processor processor (false);
        auto& engine = processor.sampler.getEngine();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return engine.getCurrentFile().existsAsFile()
                                                                   && engine.getSynthesiser().getNumSounds() > 0; }));
        engine.setTranspose (c.transpose);

        HostingSupport::TestPlayHead host;
        host.playing = true;
        processor.setPlayHead (&host);
        processor.setRateAndBufferSizeDetails (rate, c.blockSize);
        processor.prepareToPlay (rate, c.blockSize);

        juce::AudioBuffer<float> buffer (2, c.blockSize);
        juce::MidiBuffer midi;
        OutputHash hash;
        int silentVoiceBlocks = 0;
        float loudest = 0.0f;
        auto& synth = engine.getSynthesiser();

        for (juce::int64 done = 0; done < (juce::int64) (20.0 * rate); done += c.blockSize)
        {
            midi.clear();
            if (done == c.blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
            host.samples += c.blockSize;
            hash.add (buffer);
            loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, c.blockSize));

            for (int v = 0; v < synth.getNumVoices(); ++v)
                if (auto* voice = dynamic_cast<QMSamplerVoice*> (synth.getVoice (v)))
                    silentVoiceBlocks += voice->isVoiceActive() && voice->getEnvelopeLevel() == 0.0f ? 1 : 0;
        }

        processor.releaseResources();
        processor.setPlayHead (nullptr);

        // The run has the case it is about: voices that wait silently for their sample's end.
        EXPECT_GT (silentVoiceBlocks, 1000);
        EXPECT_GT (loudest, 0.1f);
        EXPECT_EQ (hash.value, c.expected) << "0x" << std::hex << hash.value;
    }
}
