/*
 * Writes a short sine tone to disk for each format and channel count, has the engine load it, and
 * compares the resulting sound's rate, channels and length with what was written. A note is then
 * rendered to show that the decoded data is audible at a plausible level. The second test asks the
 * format manager directly for a format by extension.
 */
#include "SamplerTestKit.h"

using namespace SamplerTestKit;

namespace
{
    struct Formats : SamplerFixture {};
}

TEST_F (Formats, everySupportedFormatLoadsAndPlays)
{
    struct Case { const char* extension; int channels; double fileRate; bool exactLength; };
    const Case cases[] = {
        { ".wav", 1, 44100.0, true }, { ".wav", 2, 48000.0, true },
        { ".aif", 1, 44100.0, true }, { ".aiff", 2, 48000.0, true },
        { ".flac", 1, 44100.0, true }, { ".flac", 2, 48000.0, true },
        { ".ogg", 1, 44100.0, true }, { ".ogg", 2, 48000.0, true },
        { ".mp3", 1, 44100.0, false }, { ".mp3", 2, 48000.0, false },
    };

    for (const auto& c : cases)
    {
        const juce::String name = juce::String ("tone") + juce::String (c.channels) + c.extension;
        // The failure is recorded without leaving the test, so the remaining cases still run.
        if (juce::String (c.extension) == ".mp3" && ! SampleFiles::canWriteMp3())
        {
            ADD_FAILURE() << "no MP3 encoder to write the test file";
            continue;
        }

        const int frames = 4800;
        const auto f = file (name, SampleFiles::sine (c.channels, frames, c.fileRate, 440.0, 0.5f), c.fileRate);
        ASSERT_TRUE (f.existsAsFile()) << name;

        Recorder recorder (engine());
        engine().loadSample (f);
        ASSERT_EQ (recorder.count ("loaded"), 1) << name;

        const auto* sound = dynamic_cast<QMSamplerSound*> (engine().getSynthesiser().getSound (0).get());
        ASSERT_NE (sound, nullptr);
        ASSERT_TRUE (sound->hasData()) << name;
        EXPECT_EQ (sound->getSourceSampleRate(), c.fileRate) << name;
        EXPECT_EQ (sound->getAudioData()->getNumChannels(), c.channels) << name;
        // Lossless formats and Ogg must return all 4800 frames; for MP3 the tolerance accepts 0 to
        // 9600.
        if (c.exactLength)
            EXPECT_EQ (sound->getLength(), frames) << name;
        else
            EXPECT_NEAR (sound->getLength(), frames, 4800) << name; // encoder delay and padding

        const auto out = render (6000, { { 0, on (60) } });
        // The tone's amplitude is 0.5, so the band catches silence and wrong scaling but forgives
        // small coding differences.
        EXPECT_GT (TestHelpers::peak (out), 0.3f) << name;
        EXPECT_LT (TestHelpers::peak (out), 0.7f) << name;
        // Cuts the note without a tail, so it cannot sound into the next case's render.
        engine().getSynthesiser().allNotesOff (0, false);
    }
}

TEST_F (Formats, theFormatManagerKnowsTheLinuxSet)
{
    const auto& formats = engine().getFormatManager();
    for (auto* extension : { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" })
        EXPECT_NE (const_cast<juce::AudioFormatManager&> (formats).findFormatForFileExtension (extension), nullptr) << extension;
}
