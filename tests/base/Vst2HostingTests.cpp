// Real plug-ins through JUCE's hosting: a VST2 synth from Debian through our
// VST2 header shim (run under AddressSanitizer or valgrind this also shows
// that the speaker-arrangement layout matches what JUCE allocates), and our
// own VST3 fixture instrument.
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

namespace
{
    // Null when the file holds no plug-in or creation fails; the error text is dropped. Of several
    // plug-ins in one file, the first found is used.
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& path)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, path);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    }

    // Returns the loudest peak over 40 blocks, 20480 samples or about 427 ms. The key goes down at
    // sample 10 and up at block 30 (sample 15360), so the last ten blocks catch the release.
    float playNote (juce::AudioPluginInstance& plugin, juce::MidiBuffer* midiOut = nullptr)
    {
        plugin.enableAllBuses();
        plugin.setRateAndBufferSizeDetails (48000.0, 512);
        plugin.prepareToPlay (48000.0, 512);
        // Output buses share this one buffer, so its width follows their total channel count, with
        // stereo as the minimum.
        const int channels = juce::jmax (2, plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 512);
        float loudest = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 10);
            if (block == 30)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            // The buffer is input as well as output: without clearing, the last block's sound
            // would be fed back in.
            buffer.clear();
            plugin.processBlock (buffer, midi);
            // After the call midi holds what the plug-in left there. Adding block * 512 turns
            // positions within a block into positions within the whole run.
            if (midiOut != nullptr)
                midiOut->addEvents (midi, 0, -1, block * 512);
            loudest = std::max (loudest, TestHelpers::peak (buffer));
        }
        plugin.releaseResources();
        return loudest;
    }
}

TEST (Vst2Hosting, debianSynthPlaysANote)
{
    for (auto path : { "/usr/lib/vst/Nekobi-vst.so", "/usr/lib/vst/Kars-vst.so" })
    {
        // Skipping returns from the test, so later paths are not tried either.
        if (! juce::File (path).existsAsFile())
            GTEST_SKIP() << path << " is not installed";
        juce::VSTPluginFormat format;
        auto plugin = load (format, path);
        ASSERT_NE (plugin, nullptr) << path;
        EXPECT_GT (playNote (*plugin), 0.001f) << path;
    }
}

TEST (Vst3Hosting, toneFixtureSoundsAndEchoesItsMidi)
{
    const auto bundle = TestHelpers::findInBuild ("Tone Fixture.vst3");
    ASSERT_TRUE (bundle.exists());
    juce::VST3PluginFormat format;
    auto plugin = load (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);

    juce::MidiBuffer received;
    EXPECT_GT (playNote (*plugin, &received), 0.01f);
    int noteOns = 0;
    for (const auto meta : received)
        if (meta.getMessage().isNoteOn())
        {
            ++noteOns;
            // The note went in at offset 10 of block 0, so an echo that keeps its timing lands at
            // 0 * 512 + 10.
            EXPECT_EQ (meta.samplePosition, 10);
        }
    EXPECT_EQ (noteOns, 1);

    int automatable = 0;
    for (auto* p : plugin->getParameters())
        automatable += p->isAutomatable() ? 1 : 0;
    // At least four parameters, and at least one that the host may not automate.
    EXPECT_GE (plugin->getParameters().size(), 4);
    EXPECT_LT (automatable, plugin->getParameters().size());
}
