// Writes the states the editor host gives the built plug-in to show the sound windows:
// a hosted synth (a Debian VST2 synth when installed, else the tone fixture), the
// sampler page with a sample, and the known-plug-in list that names the synth.
#include "WindowTestRig.h"
#include "platform/SettingsFiles.h"

namespace
{
/** A plucked two-second stereo tone: a waveform with a shape worth looking at. */
juce::File writePluck (const juce::File& file)
{
    const int length = 96000;
    juce::AudioBuffer<float> pluck (2, length);
    for (int i = 0; i < length; ++i)
    {
        const float t = (float) i / 48000.0f;
        const float envelope = std::exp (-2.5f * t) * std::min (1.0f, t * 400.0f);
        const float tone = std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * t)
                         + 0.4f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * t + 0.3f);
        pluck.setSample (0, i, 0.6f * envelope * tone);
        pluck.setSample (1, i, 0.6f * envelope * tone * (0.8f + 0.2f * std::sin (6.0f * t)));
    }
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return {};
    writer->writeFromAudioSampleBuffer (pluck, 0, length);
    return file;
}
}

TEST (SoundShotStates, AreWrittenForTheEditorHost)
{
    const auto folder = juce::File (TINDRAL_BUILD_DIR).getChildFile ("tests/soundwindows/states");
    folder.createDirectory();

    auto synth = SoundTests::vst2Description (SoundTests::nekobiPath);
    if (! synth)
        synth = SoundTests::toneFixtureDescription();
    ASSERT_TRUE (synth) << "neither a Debian synth nor the tone fixture";

    SoundTests::writeKnownPlugins ({ *synth });
    const auto known = ZB::getScannerSettingsFile();
    ASSERT_TRUE (known.existsAsFile());
    // The editor host puts the list at the same place below its own home.
    EXPECT_EQ (known.getRelativePathFrom (TestHelpers::getTestHome()), ".config/Quellmark/Tindral/Plugin Scanner.settings");
    ASSERT_TRUE (known.copyFileTo (folder.getChildFile ("known-plugins.settings")));

    {
        EditorRig rig;
        auto& host = rig.processor.hostManager;
        host.alertPresenter = [] (HostManager::Alert) {};
        host.setPluginDescription (*synth);
        rig.processor.setHostType (HostManager::hostPlugin);
        ASSERT_EQ (rig.processor.getHostType(), HostManager::hostPlugin);
        host.hostedPluginWindowLastOpenState = true;
        host.savedPluginWindowPosX = 1010;
        host.savedPluginWindowPosY = 40;
        rig.pattern.pageSelector = -1;
        juce::MemoryBlock state;
        rig.processor.getStateInformation (state);
        ASSERT_TRUE (folder.getChildFile ("hosted-synth.state").replaceWithData (state.getData(), state.getSize()));
    }
    {
        EditorRig rig;
        const auto sample = writePluck (folder.getChildFile ("Pluck.wav"));
        ASSERT_TRUE (sample.existsAsFile());
        rig.processor.sampler.getEngine().loadSample (sample);
        ASSERT_EQ (rig.processor.sampler.getEngine().getCurrentFile(), sample);
        rig.pattern.pageSelector = 1;
        juce::MemoryBlock state;
        rig.processor.getStateInformation (state);
        ASSERT_TRUE (folder.getChildFile ("sampler-page.state").replaceWithData (state.getData(), state.getSize()));
    }
    SoundTests::removeKnownPlugins();
}
